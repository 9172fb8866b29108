// A failed file operation as the file layer reports it: what was attempted,
// on which path, and the system's error code (native_file.h), with the
// system's words for it.
#pragma once

#include <string>

enum class FileAction { Open, Read, Write };

struct FileError {
  FileAction action = FileAction::Open;
  std::string path;
  int code = 0;
  std::string Reason() const;  // the system's text for the code (native::ErrorText)
  bool operator==(const FileError&) const = default;
};
