#include "cli/terminal_name.h"

#include <cstddef>

#include "platform/utf8.h"

namespace {

// The length of the UTF-8 sequence at `at` that prints as itself; 0 for a
// byte that must be escaped (a control character, or a byte that is not
// valid UTF-8 there).
std::size_t PrintableAt(std::string_view s, std::size_t at) {
  const Utf8Char c = DecodeUtf8(s, at);
  // The C0 and C1 controls and DEL.
  if (c.code < 0x20 || (c.code >= 0x7F && c.code <= 0x9F)) return 0;
  return c.length;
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
