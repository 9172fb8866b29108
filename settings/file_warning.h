// The warning shown when the system refuses to open, read or write a file.
#pragma once

#include <string>

enum class FileAction { Open, Read, Write };

// The text names the file and the system's reason for errno `code`, in the
// interface language in effect.
std::string FileWarningText(FileAction action, const std::string& path, int code);
// Shows that text in a warning box captioned with the application's title.
void WarnFileProblem(FileAction action, const std::string& path, int code);
