// UTF-8 read strictly: the one decoder behind every place that walks text
// by characters (edit fields, names shown on a terminal, paths widened for
// Windows, names written into HTML).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;  // bytes; 0 where the bytes at that place are not UTF-8
};

// The character at `at` of `text` (at < text.size()). Overlong forms,
// surrogates, code points past U+10FFFF and cut or broken sequences are not
// UTF-8: they give a length of 0.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// The number of characters, a byte that is not UTF-8 counting as one.
std::size_t Utf8Length(std::string_view text);

// The first `count` characters (counted as Utf8Length counts them).
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

// Appends the character `code` (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);
