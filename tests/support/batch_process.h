// brindlemark-batch as its own process, for tests where two programs meet
// (two runs on one data directory) or where standard input is the source.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class BatchProcess {
 public:
  // Starts the program built beside the tests with `args`. With
  // `pipeInput`, its standard input is a pipe that Input() writes;
  // otherwise it reads /dev/null. Its standard output goes to `output`.
  // Bit n of `closed` starts it with descriptor n (0, 1, 2) closed.
  BatchProcess(const std::vector<std::string>& args, bool pipeInput = false, const char* output = "/dev/null",
               unsigned closed = 0);
  ~BatchProcess();
  BatchProcess(const BatchProcess&) = delete;
  BatchProcess& operator=(const BatchProcess&) = delete;

  // Writes all the bytes to its standard input (waiting while the pipe is full).
  bool Input(const std::string& bytes);
  // Ends its standard input.
  void CloseInput();
  // Sends a signal.
  void Signal(int signal);
  // Waits for it to end: its exit code (128 + the signal when killed), and
  // what it wrote to standard error.
  int Wait();
  const std::string& Errors() const { return err_; }
  pid_t Pid() const { return pid_; }
  // Returns once the program has set its handler of `signal` (polls its
  // /proc status; there is nothing to wait on).
  void WaitUntilItCatches(int signal) const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;
  std::string err_;
  int code_ = -1;
};

// The path of brindlemark-batch in the build folder.
std::string BatchProgramPath();
