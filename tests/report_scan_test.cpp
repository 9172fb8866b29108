// Host scanning in one line of staged text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/address_scan.h"

namespace {

using namespace std::string_literals;

// Collects the hosts of one line in the order the scan reports them, repeats included. It calls
// the scan without a scheme argument, so its results show what the default does.
std::vector<std::string> Hosts(const std::string& line) {
  std::vector<std::string> hosts;
  ScanLineForAddresses(line.data(), line.size(), [&](std::size_t start, std::size_t end) {
    // A reported range is half-open and holds at least one byte, even when the host is a single
    // space. These checks don't stop the test, so the substr below still runs after a failed one.
    EXPECT_LT(start, end);
    EXPECT_LE(end, line.size());
    hosts.push_back(line.substr(start, end - start));
  });
  return hosts;
}

// As many spaces as a staged line of the data-file layout has after its text. They give a scheme
// at the end of the text something to read: after "http:" two spaces are skipped, the third
// becomes the host's first byte and the fourth ends it, giving " ".
const std::string kMargin(15, ' ');

struct ScanCase {
  const char* what;
  // A std::string rather than a char pointer, so that a line can hold a NUL and still be scanned
  // to its full length.
  std::string line;
  std::vector<std::string> hosts;
};

TEST(ScanLineForAddresses, Table) {
  // clang-format off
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
  // clang-format on
  for (const ScanCase& c : cases) EXPECT_EQ(Hosts(c.line), c.hosts) << c.what;
}

// The same collection with the schemes passed explicitly, so that one line can be scanned under
// both settings.
std::vector<std::string> Hosts(const std::string& line, AddressSchemes schemes) {
  std::vector<std::string> hosts;
  ScanLineForAddresses(schemes, line.data(), line.size(), [&](std::size_t start, std::size_t end) {
    EXPECT_LT(start, end);
    EXPECT_LE(end, line.size());
    hosts.push_back(line.substr(start, end - start));
  });
  return hosts;
}

// With secure addresses off (the default) and on: "https:" and "HTTPS:" begin
// an address only when on, and their host starts a byte later than after
// "http:", the rest as for "http:". A line here is what one read delivers,
// so a piece may end anywhere.
TEST(ScanLineForAddresses, SecureAddresses) {
  // clang-format off
  const struct {
    const char* what;
    std::string line;
    // Hosts expected with Http and with HttpAndHttps; the scan without a scheme argument must also
    // give the first list.
    std::vector<std::string> off, on;
  } cases[] = {
      {"lower-case https", "x https://a.ru/ ", {}, {"a.ru"}},
      {"capital HTTPS", "HTTPS://A.RU ", {}, {"A.RU"}},
      {"only the two spellings", "Https://a.ru hTTPS://b.ru HTTPs://c.ru httpS://d.ru ", {}, {}},
      {"one slash loses the first letter", "https:/a.ru ", {}, {".ru"}},
      {"https at line end gives one space", "see https:" + kMargin + "\n", {}, {" "}},
      {"https and slashes at line end", "see https://" + kMargin + "\n", {}, {" "}},
      {"double s is no scheme", "httpss://a.ru HTTPSS://b.ru ", {}, {}},
      {"mixed on one line",
       "<a href=\"http://a.ru\">a</a> <a href='https://b.ru/p'>b</a> HTTP://C.RU HTTPS://D.RU,",
       {"a.ru", "C.RU"}, {"a.ru", "b.ru", "C.RU", "D.RU"}},
      {"https right after a host", "http://a.ru/https://b.ru ", {"a.ru"}, {"a.ru", "b.ru"}},
      {"two run together", "https://a.ruhttps://b.ru ", {}, {"a.ruhttps"}},
      {"piece of six", "https:", {}, {}},
      {"piece of seven: start past the end", "https:/", {}, {}},
      {"piece ends with https://", "xx https://", {}, {}},
      {"piece ends one byte into the host", "xx https://a", {}, {"a"}},
      {"piece ends inside the host", "xx https://a.ru", {}, {"a.ru"}},
      {"piece ends with the colon", "xxxhttps:", {}, {}},
      {"cut by the read limit: first piece", "x https", {}, {}},
      {"cut by the read limit: second piece", "://a.ru " + kMargin + "\n", {}, {}},
      {"cut after http: second piece", "s://a.ru " + kMargin + "\n", {}, {}},
      {"piece begins inside https", "ttps://a.ru ", {}, {}},
      {"http as before", "http://a.ru,HTTP://B.RU ", {"a.ru", "B.RU"}, {"a.ru", "B.RU"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(Hosts(c.line, AddressSchemes::Http), c.off) << c.what;
    // Ties the default to Http: callers that pass no schemes must not start finding secure
    // addresses.
    EXPECT_EQ(Hosts(c.line), c.off) << c.what;
    EXPECT_EQ(Hosts(c.line, AddressSchemes::HttpAndHttps), c.on) << c.what;
  }
}

// Every byte value after a host's first byte either ends the host (exactly
// the 30 delimiters) or continues it.
TEST(ScanLineForAddresses, EveryByteAfterTheFirst) {
  // Space and the ASCII punctuation except "-", "." and "_", which continue a host.
  const std::string delimiters = " !\"#$%&'()*+,/:;<=>?@[\\]^`{|}~";
  // Fatal, because the loop below takes its expectations from this string.
  ASSERT_EQ(delimiters.size(), 30u);
  // An int counter can reach 256 and end the loop, which an 8-bit one could not.
  for (int v = 0; v < 256; ++v) {
    const char c = static_cast<char>(v);
    // The "b" shows whether the host went on past the byte, and the space ends it: "." gives
    // "a.b", "/" gives "a".
    const std::string line = "http://a"s + c + "b ";
    const bool ends = delimiters.find(c) != std::string::npos;
    // Exactly one host is expected, so the "b" left after a delimiter must not be reported as
    // another. The byte is printed as a number because many values have no visible character.
    EXPECT_EQ(Hosts(line), std::vector<std::string>{ends ? "a"s : "a"s + c + "b"}) << "byte " << v;
  }
}

}  // namespace
