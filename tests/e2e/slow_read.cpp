// Loaded into the program by the end-to-end tests (LD_PRELOAD): every read
// of the file named by BRINDLEMARK_SLOW_FILE waits a fifth of a second
// first, so that a run on it lasts as long as a run on a file of many
// gigabytes, without the gigabytes. Other files read as usual.
//
// With BRINDLEMARK_HOLD_RENAME=N and BRINDLEMARK_HOLD_NOTICE=PATH, the
// program's Nth rename waits: it writes PATH, and goes on once PATH is
// removed (or the program is killed meanwhile), so that a test can look at
// the files, or kill the program, between two renames. With
// BRINDLEMARK_HOLD_RENAME_TO=NAME only the renames to a path that ends in
// NAME count.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using RenameCall = int (*)(const char*, const char*);

struct SlowFile {
  struct stat st {};
  bool known = false;
  SlowFile() {
    const char* path = std::getenv("BRINDLEMARK_SLOW_FILE");
    known = path && ::stat(path, &st) == 0;
  }
};

std::atomic<int> renames{0};

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  static const ReadCall real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  static const SlowFile slow;
  struct stat st;
  if (slow.known && ::fstat(fd, &st) == 0 && st.st_dev == slow.st.st_dev && st.st_ino == slow.st.st_ino) {
    const timespec pause{0, 200'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return real(fd, buf, count);
}

extern "C" int rename(const char* from, const char* to) {
  static const RenameCall real = reinterpret_cast<RenameCall>(dlsym(RTLD_NEXT, "rename"));
  const char* hold = std::getenv("BRINDLEMARK_HOLD_RENAME");
  const char* notice = std::getenv("BRINDLEMARK_HOLD_NOTICE");
  const char* only = std::getenv("BRINDLEMARK_HOLD_RENAME_TO");
  const bool counted = !only || std::string_view(to).ends_with(only);
  if (hold && notice && counted && ++renames == std::atoi(hold)) {
    const int fd = ::open(notice, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    struct stat st;
    const timespec pause{0, 10'000'000};
    while (::stat(notice, &st) == 0) ::nanosleep(&pause, nullptr);
  }
  return real(from, to);
}
