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

// Forks a child that starts a session of its own and forks the program from
// there: the program is nobody's child here, so that it needs no reaping and
// outlives us. With `statusPipe` the child stays to wait for the program and
// writes its exit status there; without, it ends at once.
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
  int report[2];
  int status[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) {
    started.error = errno;
    return started;
  }
  if (watch && ::pipe2(status, O_CLOEXEC) != 0) {
    started.error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return started;
  }
  const auto closeBoth = [](int (&p)[2]) {
    for (int& fd : p) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  };

  pid_t child = ::fork();
  if (child < 0) {
    started.error = errno;
    closeBoth(report);
    closeBoth(status);
    return started;
  }
  if (child == 0) {
    // Only calls that are safe between fork and exec from here on.
    ::close(report[0]);
    if (watch) ::close(status[0]);
    ::setsid();
    ::signal(SIGCHLD, SIG_DFL);  // so that the wait below finds the program
    pid_t program = ::fork();
    if (program < 0) {
      int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(1);
    }
    if (program == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      ::execvp(args[0], args.data());
      int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::close(report[1]);
    if (!watch) ::_exit(0);
    int how = 0;
    WaitFor(program, &how);
    const int code = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
    (void)!::write(status[1], &code, sizeof code);
    ::_exit(0);
  }
  ::close(report[1]);
  if (watch) ::close(status[1]);
  int error = 0;
  const bool failed = ReadInt(report[0], error);
  ::close(report[0]);
  if (!watch || failed) {
    // The child has ended, or ends as soon as the program that did not
    // start has.
    if (watch) ::close(status[0]);
    WaitFor(child, nullptr);
    started.error = failed ? error : 0;
    return started;
  }
  started.statusPipe = status[0];
  started.watcher = child;
  return started;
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
