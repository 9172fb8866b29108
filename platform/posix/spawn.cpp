#include "platform/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// Reads one int from the pipe, or nothing (false) once every writer closed it.
bool ReadInt(int fd, int& value) {
  ssize_t n;
  while ((n = ::read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof value);
}

void WaitFor(pid_t child, int* status) {
  while (::waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
}

// A close-on-exec pipe's read and write ends; -1 for an end not open.
struct Pipe {
  int read = -1;
  int write = -1;

  // 0, or the system's code when the pipe cannot be made.
  int Open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    read = fds[0];
    write = fds[1];
    return 0;
  }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  void CloseBoth() {
    Close(read);
    Close(write);
  }
};

// The child's side: a session of its own, and the program forked from it.
// A failed fork or exec writes its code to `report`; with `status` open the
// child waits for the program and writes its exit status there. Only calls
// that are safe between fork and exec.
[[noreturn]] void StartFromChild(char* const* args, Pipe& report, Pipe& status) {
  ::close(report.read);
  if (status.read >= 0) ::close(status.read);
  ::setsid();
  ::signal(SIGCHLD, SIG_DFL);  // so that the wait below finds the program
  const pid_t program = ::fork();
  if (program < 0) {
    int e = errno;
    (void)!::write(report.write, &e, sizeof e);
    ::_exit(1);
  }
  if (program == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(args[0], args);
    int e = errno;
    (void)!::write(report.write, &e, sizeof e);
    ::_exit(127);
  }
  ::close(report.write);
  if (status.write < 0) ::_exit(0);
  int how = 0;
  WaitFor(program, &how);
  const int code = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
  (void)!::write(status.write, &code, sizeof code);
  ::_exit(0);
}

// The parent's side once the child runs: whether the program started (a
// successful exec closes `report` with nothing written), and with `status`
// open, what to watch.
WatchedProgram AwaitStart(pid_t child, Pipe& report, Pipe& status) {
  WatchedProgram started;
  Pipe::Close(report.write);
  Pipe::Close(status.write);
  int error = 0;
  const bool failed = ReadInt(report.read, error);
  Pipe::Close(report.read);
  if (status.read < 0 || failed) {
    // The child has ended, or ends as soon as the program that did not
    // start has.
    Pipe::Close(status.read);
    WaitFor(child, nullptr);
    started.error = failed ? error : 0;
    return started;
  }
  started.statusPipe = status.read;
  started.watcher = child;
  return started;
}

// Forks a child that starts a session of its own and forks the program from
// there: the program is nobody's child here, so that it needs no reaping and
// outlives us. With `watch` the child stays to wait for the program and
// writes its exit status to WatchedProgram::statusPipe; without, it ends at
// once.
WatchedProgram Spawn(const std::vector<std::string>& argv, bool watch) {
  WatchedProgram started;
  if (argv.empty()) {
    started.error = EINVAL;
    return started;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The program reports a failed exec through `report`; a successful exec
  // closes it.
  Pipe report, status;
  if ((started.error = report.Open())) return started;
  if (watch && (started.error = status.Open())) {
    report.CloseBoth();
    return started;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    started.error = errno;
    report.CloseBoth();
    status.CloseBoth();
    return started;
  }
  if (child == 0) StartFromChild(args.data(), report, status);
  return AwaitStart(child, report, status);
}

}  // namespace

int SpawnDetached(const std::vector<std::string>& argv) { return Spawn(argv, false).error; }

WatchedProgram SpawnWatched(const std::vector<std::string>& argv) { return Spawn(argv, true); }

int CollectExitStatus(WatchedProgram& program) {
  int code = -1;
  if (program.statusPipe >= 0) {
    if (!ReadInt(program.statusPipe, code)) code = -1;
    ::close(program.statusPipe);
    program.statusPipe = -1;
  }
  if (program.watcher > 0) {
    WaitFor(program.watcher, nullptr);
    program.watcher = -1;
  }
  return code;
}
