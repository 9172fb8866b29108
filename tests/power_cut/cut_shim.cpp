// Cuts the power of a file system at a chosen step of a process, as far as
// the disk can tell: loaded with LD_PRELOAD, it counts the process's calls
// of fsync, fdatasync, rename, renameat, renameat2, unlink and unlinkat, and
// at the Nth (POWER_CUT_AT=N) shuts the file system of POWER_CUT_MOUNT down
// with nothing more written to the disk (the shutdown ioctl with its
// NOLOGFLUSH flag, which ext4 and XFS share), then ends the process at once.
// The call itself is not made. With POWER_CUT_COUNT=FILE the number of such
// calls is written to FILE when the process ends.
//
// Built as a program (POWER_CUT_PROGRAM), it shuts the file system of the
// folder given as its argument down the same way.
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

#define SHUTDOWN_IOCTL _IOR('X', 125, unsigned int)
#define SHUTDOWN_NOLOGFLUSH 2u

static int ShutDown(const char* folder) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -1;
  unsigned int flag = SHUTDOWN_NOLOGFLUSH;
  int r = ioctl(fd, SHUTDOWN_IOCTL, &flag);
  close(fd);
  return r;
}

#ifdef POWER_CUT_PROGRAM

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s MOUNTED-FOLDER\n", argv[0]);
    return 2;
  }
  if (ShutDown(argv[1]) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}

#else

namespace {
long calls;
}

static void Step() {
  ++calls;
  const char* at = getenv("POWER_CUT_AT");
  const char* mount = getenv("POWER_CUT_MOUNT");
  if (!at || !mount || calls != atol(at)) return;
  if (ShutDown(mount) != 0) _exit(121);
  _exit(137);
}

__attribute__((destructor)) static void Count() {
  const char* file = getenv("POWER_CUT_COUNT");
  if (!file) return;
  FILE* f = fopen(file, "w");
  if (!f) return;
  fprintf(f, "%ld\n", calls);
  fclose(f);
}

#define NEXT(name) (reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name)))

extern "C" {

int fsync(int fd) {
  Step();
  return NEXT(fsync)(fd);
}
int fdatasync(int fd) {
  Step();
  return NEXT(fdatasync)(fd);
}
int rename(const char* a, const char* b) {
  Step();
  return NEXT(rename)(a, b);
}
int renameat(int da, const char* a, int db, const char* b) {
  Step();
  return NEXT(renameat)(da, a, db, b);
}
int renameat2(int da, const char* a, int db, const char* b, unsigned int f) {
  Step();
  return NEXT(renameat2)(da, a, db, b, f);
}
int unlink(const char* p) {
  Step();
  return NEXT(unlink)(p);
}
int unlinkat(int d, const char* p, int f) {
  Step();
  return NEXT(unlinkat)(d, p, f);
}

}  // extern "C"

#endif
