/*
 * Turns bytes of uncertain encoding into UTF-8 for display. HtmlText first passes its input
 * through ReadableText, which keeps valid UTF-8 and otherwise converts from windows-1251, and then
 * escapes the result byte by byte. UnicodeHostName is a separate path: it splits a host at its
 * dots and gives each "xn--" label to DecodePunycode. Failure to decode comes back as nullopt, so
 * the caller chooses what to show instead.
 */
#include "report/readable_text.h"

#include <array>
#include <vector>

#include "platform/utf8.h"

namespace {

// windows-1251 from 0x80 to 0xBF; from 0xC0 on it is U+0410 and up in order.
constexpr std::array<std::uint16_t, 64> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

bool StartsWithAce(std::string_view label) {
  return label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') && (label[1] == 'n' || label[1] == 'N') &&
         label[2] == '-' && label[3] == '-';
}

}  // namespace

std::string Utf8OfWindows1251(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // The table covers 0x80 to 0xBF and the rest is arithmetic: 0xDF becomes 0x0410 + 0x1F =
    // 0x042F.
    if (c < 0x80) out += ch;
    else AppendUtf8(out, c >= 0xC0 ? 0x0410 + (c - 0xC0) : kWindows1251High[c - 0x80]);
  }
  return out;
}

std::string ReadableText(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Utf8OfWindows1251(bytes);
}

std::optional<std::string> DecodePunycode(std::string_view label) {
  constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  // Sets the bias for the next number from the size of this one. The first is divided by 700 and
  // later ones by 2; then each division by 35, while the value exceeds 455, adds 36 to the result.
  const auto adapt = [&](std::uint64_t delta, std::uint64_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint64_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  std::vector<std::uint32_t> output;
  std::size_t in = 0;
  if (const std::size_t dash = label.rfind('-'); dash != std::string_view::npos) {
    for (std::size_t k = 0; k < dash; ++k) {
      const auto c = static_cast<unsigned char>(label[k]);
      if (c >= 0x80) return std::nullopt;
      output.push_back(c);
    }
    in = dash + 1;
  }
  std::uint64_t n = 0x80, i = 0, bias = 72;
  // Each turn reads one variable-length number and inserts one code point. For "bcher-kva" the
  // part before the dash leaves 5 characters; k, v and a give 10 + 21 * 35 + 0 = 745, so with 6
  // points n becomes 128 + 124 = 252 (U+00FC), inserted at position 745 % 6 = 1.
  while (in < label.size()) {
    const std::uint64_t oldi = i;
    std::uint64_t w = 1;
    for (std::uint64_t k = kBase;; k += kBase) {
      if (in >= label.size()) return std::nullopt;
      const char c = label[in++];
      std::uint64_t digit;
      if (c >= '0' && c <= '9') digit = static_cast<std::uint64_t>(c - '0') + 26;
      else if (c >= 'a' && c <= 'z') digit = static_cast<std::uint64_t>(c - 'a');
      else if (c >= 'A' && c <= 'Z') digit = static_cast<std::uint64_t>(c - 'A');
      else return std::nullopt;
      i += digit * w;
      if (i > 0x7FFFFFFF) return std::nullopt;
      const std::uint64_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (digit < t) break;
      w *= kBase - t;
      if (w > 0x7FFFFFFF) return std::nullopt;
    }
    const std::uint64_t points = output.size() + 1;
    bias = adapt(i - oldi, points, oldi == 0);
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(n));
    // Steps past the inserted character. It also keeps i above 0 from here on, so adapt is told
    // "first" just once.
    ++i;
  }
  std::string text;
  for (std::uint32_t code : output) AppendUtf8(text, code);
  return text;
}

std::optional<std::string> UnicodeHostName(std::string_view host) {
  std::string out;
  bool any = false;
  for (std::size_t at = 0;;) {
    const std::size_t dot = host.find('.', at);
    const std::string_view label = host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (StartsWithAce(label)) {
      std::optional<std::string> decoded = DecodePunycode(label.substr(4));
      // A bare "xn--" decodes to an empty text and is refused like a bad label.
      if (!decoded || decoded->empty()) return std::nullopt;
      out += *decoded;
      any = true;
    } else {
      out += label;
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    at = dot + 1;
  }
  if (!any) return std::nullopt;
  return out;
}

std::string HtmlText(std::string_view text) {
  const std::string readable = ReadableText(text);
  std::string out;
  out.reserve(readable.size());
  for (char ch : readable) {
    // Taken as unsigned: where char is signed, the bytes of a multi-byte character would be
    // negative and pass for control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) out += "\xEF\xBF\xBD";
    else out += ch;
  }
  return out;
}
