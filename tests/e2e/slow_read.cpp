// Loaded into the program by the end-to-end tests (LD_PRELOAD): every read
// of the file named by BRINDLEMARK_SLOW_FILE waits a fifth of a second
// first, so that a run on it lasts as long as a run on a file of many
// gigabytes, without the gigabytes. Other files read as usual.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);

struct SlowFile {
  struct stat st {};
  bool known = false;
  SlowFile() {
    const char* path = std::getenv("BRINDLEMARK_SLOW_FILE");
    known = path && ::stat(path, &st) == 0;
  }
};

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
