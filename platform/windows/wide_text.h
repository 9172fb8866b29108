// Conversions between the program's strings and the wide-character API.
// On-screen texts and paths are UTF-8 inside the program, so that a folder of
// any name is reached whatever the ANSI code page; the ANSI code page is only
// where a file's bytes are defined by it: the paths in the settings files
// (native::SettingTextOfPath), as a Russian Windows (code page 1251) wrote them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromAnsi(std::string_view bytes);
std::string AnsiFromWide(std::wstring_view wide);
// The text in the ANSI code page when the code page spells it exactly (no
// character replaced by '?' or by a look-alike); nullopt otherwise.
std::optional<std::string> ExactAnsiFromWide(std::wstring_view wide);
// A target handed to the shell or a path handed to the file calls: the
// program's own paths and texts are UTF-8; a value that is not valid UTF-8
// (bytes an editor saved in brindlemark.conf in the ANSI code page) is read
// as ANSI. Plain ASCII reads the same either way.
std::wstring WideFromTarget(std::string_view text);
