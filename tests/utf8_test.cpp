// The one UTF-8 decoder: what it takes as a character and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

struct Case {
  const char* bytes;
  char32_t code;
  std::size_t length;  // 0: not UTF-8
};

TEST(Utf8, DecodesStrictly) {
  // clang-format off
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xD0\xAF", U'Я', 2},
      {"\xE2\x80\xA6", U'…', 3},
      {"\xF0\x9F\x98\x80", U'😀', 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC0\x80", 0, 0},          // overlong NUL
      {"\xC1\xBF", 0, 0},          // overlong
      {"\xE0\x80\xAF", 0, 0},      // overlong
      {"\xF0\x80\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xD0", 0, 0},              // cut short
      {"\xE2\x80", 0, 0},
      {"\xE2\x28\xA1", 0, 0},      // broken
  };
  // clang-format on
  for (const Case& c : cases) {
    const Utf8Char got = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(got.length, c.length) << c.bytes;
    if (c.length) EXPECT_EQ(got.code, c.code) << c.bytes;
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == std::string(c.bytes).size()) << c.bytes;
  }
}

TEST(Utf8, CountsAndCutsByCharacters) {
  const std::string text = "Я\xFFz\xE2\x80\xA6";  // a bad byte counts as one character
  EXPECT_EQ(Utf8Length(text), 4u);
  EXPECT_EQ(Utf8Prefix(text, 0), "");
  EXPECT_EQ(Utf8Prefix(text, 1), "Я");
  EXPECT_EQ(Utf8Prefix(text, 2), "Я\xFF");
  EXPECT_EQ(Utf8Prefix(text, 9), text);
}

}  // namespace
