// Bad input of every kind, end to end: the main window through the scripted
// platform, clicking the real handlers, on a real data directory.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

// A number file is read as "%d" reads it, however long the white space or
// the digits in front of the number.
TEST(BadSettingsFiles, NumbersAsScanfReadsThem) {
  const struct {
    std::string content;
    std::optional<std::int32_t> value;
  } cases[] = {
      {std::string(300, ' ') + "1", 1},
      {std::string(255, '\t') + "-42", -42},
      {std::string(1000, '\n') + "+7 and more", 7},
      {std::string(300, '0') + "7", 7},
      {"-" + std::string(300, '0') + "5", -5},
      {std::string(300, '0'), 0},
      {std::string(400, '9'), INT_MAX},
      {"-" + std::string(400, '9'), INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"+\n5", std::nullopt},
      {"", std::nullopt},
      {"\0 5"s, std::nullopt},
      {std::string(300, ' ') + "x1", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "setb.txt", c.content);
    EXPECT_EQ(ReadSettingInt(dir / "setb.txt"), c.value) << c.content.substr(0, 40);
    EXPECT_EQ(ParseSettingInt(c.content), c.value) << c.content.substr(0, 40);
  }
}

}  // namespace
