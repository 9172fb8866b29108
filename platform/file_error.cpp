#include "platform/file_error.h"

#include <cstring>

#include "platform/native_file.h"

namespace native {

// The system's codes are the C library's on every system (the Windows side
// turns its own into them); five codes are the program's.
std::string ErrorText(int code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kFolderBusy) return "another run is writing the files of this data directory";
  if (code == kFileInUse) return "the file is in use by another program";
  if (code == kStandardInputClosed) return "standard input is closed";
  if (code == kNoLockFile) return "the data directory cannot be read, and its lock file .brindlemark.lock cannot be locked";
  return std::strerror(code);
}

}  // namespace native

std::string FileError::Reason() const { return native::ErrorText(code); }
