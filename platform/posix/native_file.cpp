// Files on POSIX systems.
#include "platform/native_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <string_view>

namespace native {

namespace {

const volatile std::sig_atomic_t* interruptFlag = nullptr;

// After EINTR: whether to start the call again.
bool Restart() { return interruptFlag == nullptr || *interruptFlag == 0; }

Kind KindOf(const struct stat& st) {
  return S_ISREG(st.st_mode) ? Kind::Regular : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

Facts FactsOfStat(const struct stat& st) {
  Facts facts;
  facts.valid = true;
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.index = static_cast<std::uint64_t>(st.st_ino);
  facts.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  facts.kind = KindOf(st);
  return facts;
}

}  // namespace

void StopWaitsOn(const volatile std::sig_atomic_t* flag) { interruptFlag = flag; }

namespace {

volatile std::sig_atomic_t* endingFlag = nullptr;
int endingNotice[2] = {-1, -1};

pid_t endingCatcher = 0;

extern "C" void OnEndingSignal(int signal) {
  const int saved = errno;
  // A child forked without exec (the one that watches a started program)
  // shares the notice pipe: there the signal does what it would have done,
  // and never tells the parent that it should end.
  if (::getpid() != endingCatcher) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
    return;
  }
  if (*endingFlag == 0) *endingFlag = signal;
  if (endingNotice[1] >= 0) [[maybe_unused]]
    ssize_t n = ::write(endingNotice[1], "!", 1);
  errno = saved;
}

}  // namespace

void CatchEndingSignals(volatile std::sig_atomic_t* flag) {
  endingFlag = flag;
  endingCatcher = ::getpid();
  if (endingNotice[0] < 0 && ::pipe2(endingNotice, O_CLOEXEC | O_NONBLOCK) != 0) endingNotice[0] = endingNotice[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or wait returns
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  for (int signal : signals) {
    struct sigaction old {};
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

Handle EndingSignalNotice() { return endingNotice[0] < 0 ? kNoFile : endingNotice[0]; }

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargePageBytes) return std::malloc(bytes);
  if (bytes > SIZE_MAX - kLargePageBytes) return nullptr;
  // Whole large pages, on their bounds, so that the kernel can give them.
  bytes = (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  void* memory = std::aligned_alloc(kLargePageBytes, bytes);
#ifdef MADV_HUGEPAGE
  if (memory) ::madvise(memory, bytes, MADV_HUGEPAGE);  // a wish: refused, the pages are small
#endif
  return memory;
}

void FreeLarge(void* memory) { std::free(memory); }

std::thread StartThreadWithoutSignals(std::function<void()> body) {
  // The new thread inherits the mask of the thread that starts it.
  struct Blocked {
    sigset_t previous;
    Blocked() {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &previous);
    }
    ~Blocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
  } blocked;
  return std::thread(std::move(body));
}

int Open(const std::string& path, Access access, Handle& file) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY | O_CREAT; break;
    case Access::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Access::Update: flags |= O_WRONLY; break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR && Restart());
  if (fd < 0) return errno;
  // Emptied only when it holds something: ext4 writes out at its close a
  // file that was truncated to nothing (its guard for a file rewritten in
  // place), which a new empty file has no need of.
  struct stat st;
  if (access == Access::Write && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      ::ftruncate(fd, 0) != 0) {
    const int code = errno;
    ::close(fd);
    return code;
  }
  file = fd;
  return 0;
}

int Read(Handle file, char* into, std::size_t size, std::size_t& got) {
  for (;;) {
    if (!Restart()) return EINTR;  // interrupted before the read could be
    const ssize_t n = ::read(static_cast<int>(file), into, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR || !Restart()) return errno;
  }
}

int Write(Handle file, const char* from, std::size_t size, std::size_t& put) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(file), from, size);
    if (n >= 0) {
      put = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int Close(Handle file) {
  if (::close(static_cast<int>(file)) != 0 && errno != EINTR) return errno;
  return 0;
}

int NoSpaceCode() { return ENOSPC; }
int IsFolderCode() { return EISDIR; }
int InterruptedCode() { return EINTR; }

Facts FactsOf(Handle file) {
  struct stat st;
  if (file == kNoFile || ::fstat(static_cast<int>(file), &st) != 0) return {};
  return FactsOfStat(st);
}

Facts FactsOfEntry(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return {};
  return FactsOfStat(st);
}

int OpenRegular(const std::string& path, Handle& file) {
  // Look before opening: opening a device may do something by itself (a
  // tape rewinds), and a pipe without a writer would make open wait.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNotRegularFile;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR && Restart());
  if (fd < 0) return errno;
  // What was opened may not be what was looked at: look again.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISREG(st.st_mode) ? errno : kNotRegularFile;
    ::close(fd);
    return code;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file = fd;
  return 0;
}

Handle StandardInput() { return STDIN_FILENO; }

namespace {
bool standardInputClosed = false;
}

void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) standardInputClosed = true;
    // The lowest free descriptor: this one, as those below it are open.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null < 0) ::_exit(127);  // nothing can be done safely without them
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool StandardInputWasClosed() { return standardInputClosed; }

int CreateReplacement(const std::string& path, const std::string& name) {
  struct stat old;
  bool hadFile = false;
  if (::lstat(path.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (S_ISREG(old.st_mode)) {
      // A file we may not write stays as it is, as it would if we opened it.
      if (::access(path.c_str(), W_OK) != 0) return errno;
      hadFile = true;
    }
  } else if (errno != ENOENT) {
    return errno;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (hadFile) ::fchmod(fd, old.st_mode & 07777);
  ::close(fd);
  return 0;
}

int ReplaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int SyncFile(Handle file) {
  while (::fsync(static_cast<int>(file)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int SyncData(Handle file) {
  while (::fdatasync(static_cast<int>(file)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int SyncDataOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int code = SyncData(fd);
  ::close(fd);
  return code;
}

std::string MountMoment(const std::string& folder) {
  char boot[64];
  const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const ssize_t got = ::read(fd, boot, sizeof boot);
  ::close(fd);
  if (got <= 0) return "";
  std::string moment(boot, static_cast<std::size_t>(got));
  while (!moment.empty() && (moment.back() == '\n' || moment.back() == ' ')) moment.pop_back();
  // The mount's unique number (Linux 6.8 on), never given to another mount
  // while the system runs; the older number is given again to the next
  // mount, which may be the same file system mounted after its shutdown.
  constexpr unsigned kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE
  struct statx st;
  if (moment.empty() || ::statx(AT_FDCWD, folder.c_str(), 0, kUniqueMountId, &st) != 0 ||
      !(st.stx_mask & kUniqueMountId))
    return "";
  return moment + ':' + std::to_string(st.stx_mnt_id);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int code = errno;
  ::closedir(dir);
  return code;
}

namespace {

// Takes the exclusive lock of the open `fd`, waiting with `wait`: 0, or the
// code (kFolderBusy when another holds it and `wait` is false).
int LockOpen(int fd, bool wait) {
  for (;;) {
    if (wait && !Restart()) return EINTR;
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
    const int code = errno;
    if (code == EINTR && Restart()) continue;
    return code == EWOULDBLOCK ? kFolderBusy : code;
  }
}

// Opens the folder's lock file `name`, making it when `make` (readable by all, so
// that any user who may write the folder can lock it); -1 with errno when
// it cannot be opened. A link there is not followed.
int OpenLockFile(const std::string& folder, const std::string& name, bool make) {
  const std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = make ? ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644) : -1;
  if (fd >= 0) {
    ::fchmod(fd, 0644);  // whatever the umask: others open it to lock it
    return fd;
  }
  if (!make || errno == EEXIST) fd = ::open(path.c_str(), kFlags);
  // Another user's lock file may be ours to read only: that locks as well.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    errno = EEXIST;  // something else stands there: it is not locked
    return -1;
  }
  return fd;
}

}  // namespace

int LockFolder(const std::string& folder, const std::string& lockFileName, bool wait, Handle& lock) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // A folder we may write but not read: its lock file in its place.
    fd = OpenLockFile(folder, lockFileName, true);
    if (fd < 0) return kNoLockFile;
    if (int code = LockOpen(fd, wait)) {
      ::close(fd);
      return code == kFolderBusy || code == EINTR ? code : kNoLockFile;
    }
    lock = fd;
    return 0;
  }
  if (fd < 0) return errno;
  if (int code = LockOpen(fd, wait)) {
    ::close(fd);
    return code;
  }
  // A lock file made by a run that could not read the folder: it is locked
  // too, after the folder (always in that order, so that no two runs wait on
  // each other). Its descriptor goes with the folder's: `lock` keeps both.
  const int file = OpenLockFile(folder, lockFileName, false);
  if (file >= 0) {
    if (int code = LockOpen(file, wait)) {
      ::close(file);
      ::close(fd);
      return code;
    }
    // The lock file's descriptor (plus one) is kept above the folder's:
    // UnlockFolder closes both.
    lock = static_cast<Handle>(fd) | (static_cast<Handle>(file) + 1) << 32;
    return 0;
  }
  lock = fd;
  return 0;
}

void UnlockFolder(Handle lock) {
  if (lock == kNoFile) return;
  // Closing releases the lock: the folder's, and its lock file's when taken too.
  ::close(static_cast<int>(lock & 0xFFFFFFFF));
  if (lock >> 32) ::close(static_cast<int>((lock >> 32) - 1));
}

int MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int code = errno;
  struct stat st;
  if (code == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return code;
}

LocalTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  struct tm t {};
  ::localtime_r(&now, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

bool Exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void CreateIfMissing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

std::string CurrentFolder() {
  std::string buf(4096, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.c_str();
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> Environment(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::string DesktopLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

std::string CanonicalFolder(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string whole = resolved;
  std::free(resolved);
  return whole;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::string SettingTextOfPath(const std::string& path) { return path; }
std::string PathOfSettingText(const std::string& text) { return text; }

}  // namespace native
