/*
 * Converts between wide strings and UTF-8 or ANSI bytes through two helpers that take the code
 * page. Each conversion calls the system twice, first to measure the result and then to fill a
 * string of that size. The exact ANSI variant adds checks that turn a lossy result into nullopt.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, std::string_view s) {
  // The system call fails on a zero length, so empty text returns before it.
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string Utf8FromWide(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
std::wstring WideFromAnsi(std::string_view bytes) { return ToWide(CP_ACP, bytes); }
std::string AnsiFromWide(std::wstring_view wide) { return FromWide(CP_ACP, wide); }

std::optional<std::string> ExactAnsiFromWide(std::wstring_view wide) {
  // A system whose ANSI code page is UTF-8 spells everything.
  if (GetACP() == CP_UTF8) return Utf8FromWide(wide);
  if (wide.empty()) return std::string();
  // UTF-8 has to return earlier, because the call below fails for CP_UTF8 when given this flag.
  BOOL replaced = FALSE;
  const int size = static_cast<int>(wide.size());
  // With best-fit mapping off, a character the code page lacks sets the flag instead of passing as
  // a look-alike.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &replaced);
  if (n <= 0 || replaced) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr, &replaced);
  // Read back, it must give the same characters.
  if (replaced || WideFromAnsi(out) != wide) return std::nullopt;
  return out;
}

std::wstring WideFromTarget(std::string_view text) {
  return IsValidUtf8(text) ? WideFromUtf8(text) : WideFromAnsi(text);
}
