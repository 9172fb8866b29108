// Host scanning in one line read back from the staging file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/address_scan.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> Hosts(const std::string& line) {
  std::vector<std::string> hosts;
  ScanLineForAddresses(line.data(), line.size(), [&](std::size_t start, std::size_t end) {
    EXPECT_LT(start, end);
    EXPECT_LE(end, line.size());
    hosts.push_back(line.substr(start, end - start));
  });
  return hosts;
}

const std::string kMargin(15, ' ');

struct ScanCase {
  const char* what;
  std::string line;
  std::vector<std::string> hosts;
};

TEST(ScanLineForAddresses, Table) {
  const ScanCase cases[] = {
      {"lower-case scheme, slash ends", "x http://a.ru/p", {"a.ru"}},
      {"upper-case scheme", "HTTP://A.RU/", {"A.RU"}},
      {"mixed case is not a scheme", "Http://a.ru hTTP://b.ru HTTp://c.ru httP://d.ru ", {}},
      {"https is not found", "https://a.ru/ HTTPS://b.ru/", {}},
      {"port: colon ends", "http://a.ru:8080/", {"a.ru"}},
      {"attribute and tag ends", "<a href=\"http://a.ru\">http://b.ru</a>", {"a.ru", "b.ru"}},
      {"rtf control word", "{\\field http://a.ru\\fldrslt}", {"a.ru"}},
      {"one slash loses the first letter", "http:/a.ru ", {".ru"}},
      {"three slashes: third is the first byte", "http:///a.ru ", {"/a.ru"}},
      {"any two bytes skipped", "http:xxab.ru ", {"ab.ru"}},
      {"scheme at line end gives one space", "see http:" + kMargin + "\n", {" "}},
      {"scheme and slashes at line end", "see http://" + kMargin + "\n", {" "}},
      {"two addresses with a delimiter", "http://a.ru,http://b.ru ", {"a.ru", "b.ru"}},
      {"two addresses run together", "http://a.ruhttp://b.ru ", {"a.ruhttp"}},
      {"user name before at sign", "http://user:pw@a.ru/ http://me@b.ru ", {"user", "me"}},
      {"Cyrillic bytes", "http://\xEF\xF0\xE8\xEC\xE5\xF0.\xF0\xF4/", {"\xEF\xF0\xE8\xEC\xE5\xF0.\xF0\xF4"}},
      {"NUL, tab and CR continue", "http://a\0b\tc\rd "s, {"a\0b\tc\rd"s}},
      {"first byte taken without a test", "http://\"a.ru\" http://<b> ", {"\"a.ru", "<b"}},
      {"same host twice", "http://a.ru http://a.ru ", {"a.ru", "a.ru"}},
      {"piece of five bytes", "http:", {}},
      {"piece of six: start past the end", "http:/", {}},
      {"start at the end of the piece", "http://", {}},
      {"one byte before the end", "http://a", {"a"}},
      {"no delimiter after the start", "xx http://a.ru", {"a.ru"}},
      {"scheme too close to the end", "xxhttp:/", {}},
      {"colon only at the last byte", "xxxhttp:", {}},
      {"empty", "", {}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Hosts(c.line), c.hosts) << c.what;
}

// Every byte value after a host's first byte either ends the host (exactly
// the 30 delimiters) or continues it.
TEST(ScanLineForAddresses, EveryByteAfterTheFirst) {
  const std::string delimiters = " !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~";
  ASSERT_EQ(delimiters.size(), 30u);
  for (int v = 0; v < 256; ++v) {
    const char c = static_cast<char>(v);
    const std::string line = "http://a"s + c + "b ";
    const bool ends = delimiters.find(c) != std::string::npos;
    EXPECT_EQ(Hosts(line), std::vector<std::string>{ends ? "a"s : "a"s + c + "b"}) << "byte " << v;
  }
}

}  // namespace
