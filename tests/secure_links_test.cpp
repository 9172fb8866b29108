// The https-link preference: its line in "brindlemark.conf", the menu items
// that show and set it, and the question after a run that found only
// "https:" links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/native_file.h"
#include "settings/settings.h"
#include "support/app_fixture.h"
#include "texts/interface_text.h"

namespace {

// Setting the key changes only its own line; everything else keeps its bytes.
struct ConfCase {
  const char* what;
  std::string before, after;
};
// clang-format off
const ConfCase kConfCases[] = {
    {"comments and other keys stay", "# top\nengine_host = x\n# secure_addresses = 0\nsecure_addresses = 0\nz = 1\n",
     "# top\nengine_host = x\n# secure_addresses = 0\nsecure_addresses = 1\nz = 1\n"},
    {"CR LF", "a = b\r\n  secure_addresses=0  \r\n# c\r\n", "a = b\r\nsecure_addresses = 1\r\n# c\r\n"},
    {"key absent", "engine_host = x\n", "engine_host = x\nsecure_addresses = 1\n"},
    {"key absent, CR LF, no final line end", "engine_host = x\r\n# c",
     "engine_host = x\r\n# c\r\nsecure_addresses = 1\r\n"},
    {"key twice: the last counts", "secure_addresses = 0\nx = 1\nsecure_addresses = 0\n",
     "secure_addresses = 0\nx = 1\nsecure_addresses = 1\n"},
    {"no final line end", "x = 1\nsecure_addresses = 0", "x = 1\nsecure_addresses = 1"},
    {"key absent, no final line end", "x = 1", "x = 1\nsecure_addresses = 1\n"},
    {"byte-order mark", "\xEF\xBB\xBFsecure_addresses = 0\r\n", "\xEF\xBB\xBFsecure_addresses = 1\r\n"},
    {"empty file", "", "secure_addresses = 1\n"},
};
// clang-format on

TEST(ConfRewrite, OnlyTheKeysLineChanges) {
  for (const ConfCase& c : kConfCases) {
    const std::string after = SetConfValue(c.before, kSecureAddressesKey, "1");
    EXPECT_EQ(after, c.after) << c.what;
    BrindlemarkConf conf;
    ParseBrindlemarkConf(after, conf);
    EXPECT_EQ(conf.secureAddresses, 1) << c.what;
  }
}

// The file is written beside and then put in place: no other file is left.
// Where every line end is stored as CR LF, a file of LF line ends is not
// one the program can keep byte for byte.
TEST(ConfRewrite, TheFileKeepsEveryOtherByte) {
  for (const ConfCase& c : kConfCases) {
    const bool loneLf = c.after.find('\n') != std::string::npos && c.after.find("\r\n") == std::string::npos;
    if (native::kCrLfLineEnds && loneLf) continue;
    TempDir dir;
    WriteFile(dir / kConfFile, c.before);
    EXPECT_EQ(StoreConfValue(dir / kConfFile, kSecureAddressesKey, "1"), std::nullopt) << c.what;
    EXPECT_EQ(FilesOf(dir.Path()), (std::map<std::string, std::string>{{kConfFile, c.after}})) << c.what;
  }
  TempDir dir;
  EXPECT_EQ(StoreConfValue(dir / kConfFile, kSecureAddressesKey, "0"), std::nullopt);
  EXPECT_EQ(ReadFile(dir / kConfFile), native::kCrLfLineEnds ? "secure_addresses = 0\r\n" : "secure_addresses = 0\n");
}

using SecureLinks = AppTest;

// The text as the program stores it: each LF as CR LF where line ends are so stored.
std::string AsStored(std::string text) {
  if (!native::kCrLfLineEnds) return text;
  std::string stored;
  for (char ch : text) stored += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return stored;
}

std::string ConfLine(const char* value) {
  return std::string("secure_addresses = ") + value + (native::kCrLfLineEnds ? "\r\n" : "\n");
}

// Both menus' items set the preference, keep it in "brindlemark.conf" and
// show it; a restart reads it back.
TEST_F(SecureLinks, MenuItemsKeepTheSettingInTheConfFile) {
  WriteFile(dir / kConfFile, "# mine\r\nengine_host = www.yandex.ru\r\n");
  TForm1& form = Start();
  EXPECT_TRUE(form["Httpslinks2"].Checked());
  EXPECT_TRUE(form["N28"].Checked());
  const struct {
    const char* item;
    std::int32_t value;
  } cases[] = {{"Httpslinks1", 1}, {"N28", 0}, {"N27", 1}, {"Httpslinks2", 0}, {"N27", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    form.Click(c.item);
    EXPECT_EQ(Conf.secureAddresses, c.value);
    EXPECT_EQ(ReadFile(dir / kConfFile),
              "# mine\r\nengine_host = www.yandex.ru\r\n" +
                  std::string(c.value ? "secure_addresses = 1\r\n" : "secure_addresses = 0\r\n"));
    for (const char* on : {"Httpslinks1", "N27"}) EXPECT_EQ(form[on].Checked(), c.value == 1) << on;
    for (const char* off : {"Httpslinks2", "N28"}) EXPECT_EQ(form[off].Checked(), c.value == 0) << off;
  }
  TForm1& again = Restart();
  EXPECT_EQ(Conf.secureAddresses, 1);
  EXPECT_TRUE(again["N27"].Checked());
  EXPECT_FALSE(again["Httpslinks2"].Checked());
  EXPECT_TRUE(platform.boxes.empty());
}

// A run that finds no "http:" address in a source with "https:" ones asks,
// with the setting off, whether to find those too.
TEST_F(SecureLinks, QuestionAfterARunOfHttpsLinksOnly) {
  // clang-format off
  const struct {
    const char* what;
    const char* source;
    std::int32_t setting;
    bool answer;
    bool asked;
    const char* names;     // the name list shown in the end
    std::int32_t after;    // the setting afterwards
  } cases[] = {
      {"yes: found and kept", "<a href=\"https://a.ru/\">", 0, true, true, "a.ru\n", 1},
      {"no: the report as it is", "<a href=\"HTTPS://a.ru/\">", 0, false, true, "", 0},
      {"already on", "https://a.ru/", 1, true, false, "a.ru\n", 1},
      {"source with none", "<p>no links</p>", 0, true, false, "", 0},
      {"an http: address found", "http://b.ru https://a.ru", 0, true, false, "b.ru\n", 0},
  };
  // clang-format on
  TForm1& form = Start();
  for (bool english : {false, true}) {
    if (english) form.ApplyEnglishInterface();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (english ? ", English" : ", Russian"));
      form.Click(c.setting ? "N27" : "N28");
      platform.Forget();
      WriteFile(dir / "page.htm", c.source);
      platform.Confirm(dir / "page.htm");
      platform.yesNoAnswers = {c.answer};
      form.Click("Button7");
      const BoxText question = SecureLinksQuestion(InterfaceLanguage);
      EXPECT_EQ(platform.questions.size(), c.asked ? 1u : 0u);
      if (c.asked) {
        EXPECT_EQ(platform.questions[0].text, question.text);
        EXPECT_EQ(platform.questions[0].caption, question.caption);
      }
      // One report shown, whatever the answer; a second run reads the same
      // source. A source with no link at all shows none, and says so.
      const bool nothing = std::string_view(c.what) == "source with none";
      EXPECT_EQ(platform.launches.size(), nothing ? 0u : 1u);
      EXPECT_EQ(platform.dialogsShown.size(), 1u);
      EXPECT_EQ(platform.progressRuns.size(), c.asked && c.answer ? 2u : 1u);
      EXPECT_EQ(ReadFile(dir / "outdata.txt"), AsStored(c.names));
      EXPECT_EQ(Conf.secureAddresses, c.after);
      EXPECT_EQ(ReadFile(dir / kConfFile), ConfLine(c.after ? "1" : "0"));
      if (nothing) {
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, NoAddressesText(InterfaceLanguage, dir / "page.htm"));
      } else {
        EXPECT_TRUE(platform.boxes.empty());
      }
    }
  }
  EXPECT_NE(SecureLinksQuestion(kRussian).text, SecureLinksQuestion(kEnglish).text);
}

}  // namespace
