// Conversions between the program's strings and the wide-character API.
// On-screen texts are UTF-8; file names are bytes in the ANSI code page, so
// that a path written by an older program on a Russian Windows (code page
// 1251) names the same file here.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromAnsi(std::string_view bytes);
std::string AnsiFromWide(std::wstring_view wide);
// A target handed to the shell or a path handed to the file calls: an
// address typed in the window or a command-line argument (UTF-8), or a path
// from the settings (ANSI). Text that is valid UTF-8 is read as UTF-8,
// anything else as ANSI; plain ASCII reads the same either way.
std::wstring WideFromTarget(std::string_view text);
bool IsValidUtf8(std::string_view text);
