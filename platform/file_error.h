// A failed file operation as the file layer reports it: what was attempted,
// on which path, and the system's error code (native_file.h); the words for
// the code come from texts/ (PlainReasonText).
#pragma once

#include <string>

enum class FileAction { Open, Read, Write };

struct FileError {
  FileAction action = FileAction::Open;
  std::string path;
  int code = 0;
  bool operator==(const FileError&) const = default;
};
