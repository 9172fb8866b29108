#include "cli/terminal_name.h"

#include <cstddef>

namespace {

// The length of the UTF-8 sequence at `at` that prints as itself; 0 for a
// byte that must be escaped (a control character, or a byte that is not
// valid UTF-8 there).
std::size_t PrintableAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(at);
  if (c < 0x20 || c == 0x7F) return 0;
  if (c < 0x80) return 1;
  std::size_t length;
  char32_t code;
  if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07;
  else return 0;
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates, past U+10FFFF, and the C1 controls.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code <= 0x9F))
    return 0;
  return length;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
  }
  out += '\\';
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string TerminalName(std::string_view name) {
  bool plain = true;
  for (std::size_t at = 0; at < name.size() && plain;) {
    const std::size_t n = PrintableAt(name, at);
    plain = n > 0;
    at += n;
  }
  if (plain) return std::string(name);

  std::string out;
  bool quoted = false;   // inside '...'
  bool escaped = false;  // inside $'...'
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t n = PrintableAt(name, at);
    if (n == 0) {
      if (quoted) out += '\'', quoted = false;
      if (!escaped) out += "$'", escaped = true;
      AppendEscape(out, static_cast<unsigned char>(name[at]));
      ++at;
      continue;
    }
    if (escaped) out += '\'', escaped = false;
    if (name[at] == '\'') {
      if (quoted) out += '\'', quoted = false;
      out += "\\'";
    } else {
      if (!quoted) out += '\'', quoted = true;
      out.append(name.substr(at, n));
    }
    at += n;
  }
  if (quoted || escaped) out += '\'';
  return out;
}
