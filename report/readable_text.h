// Bytes made readable for a page that declares UTF-8: host names and paths
// come in whatever encoding their source had. Valid UTF-8 stays as it is;
// other bytes are read as windows-1251 (the Cyrillic pages the names come
// from); an internationalised host name ("xn--" labels) also has a Unicode
// form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

// The windows-1251 bytes in UTF-8 (its one unassigned byte, 0x98, as U+FFFD).
std::string Utf8OfWindows1251(std::string_view bytes);
// `bytes` as UTF-8: themselves when valid, else read as windows-1251.
std::string ReadableText(std::string_view bytes);
// One Punycode label (RFC 3492), without its "xn--", as UTF-8; nullopt when
// it is not valid Punycode or decodes to no valid character.
std::optional<std::string> DecodePunycode(std::string_view label);
// The Unicode form (UTF-8) of a host name with at least one "xn--" label
// (any letter case), each such label decoded and the others kept; nullopt
// when there is none or one does not decode.
std::optional<std::string> UnicodeHostName(std::string_view host);
// Text for an HTML page in UTF-8: ReadableText, with '&', '<', '>' and '"'
// as entities, and the control characters that HTML does not allow in text
// (all but tab, line feed and carriage return, and DEL) as U+FFFD.
std::string HtmlText(std::string_view text);
