/*
 * Reads the /proc/self/exe link into a buffer that grows until the path fits.
 */
#include "platform/program_path.h"

#include <unistd.h>

#include <vector>

std::string RunningProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts without an error: 256 bytes in a buffer of 256 may be a cut path.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    if (buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}
