#include "platform/file_error.h"

#include <cstring>

#include "platform/native_file.h"

namespace native {

// The system's codes are the C library's on every system (the Windows side
// turns its own into them).
std::string ErrorText(int code) { return std::strerror(code); }

}  // namespace native
