/*
 * Forks and runs the batch program with standard error on a pipe, and standard input on one when
 * asked, so that a test can feed it, signal it and collect its end. The constructor keeps the
 * parent's pipe ends; Wait() reads errors_ to its end, reaps the child and stores the result in
 * code_, where -1 means not yet reaped. A program that reads its input to the end needs
 * CloseInput() before Wait(), or both processes wait for each other.
 */
#include "support/batch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

std::string BatchProgramPath() {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "brindlemark-batch").string();
}

BatchProcess::BatchProcess(const std::vector<std::string>& args, bool pipeInput, const char* output, unsigned closed) {
  int in[2] = {-1, -1}, err[2];
  // Close-on-exec keeps the program from inheriting the write end of its own input, which would
  // hide the end of input from it; the dup2 copies do not carry the flag.
  if (pipeInput && ::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(err, O_CLOEXEC) != 0) return;
  const std::string program = BatchProgramPath();
  std::vector<std::string> all = args;
  all.insert(all.begin(), program);
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int source = pipeInput ? in[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(source, 0);
    ::dup2(err[1], 2);
    const int quiet = ::open(output, O_WRONLY);
    ::dup2(quiet, 1);
    ::signal(SIGPIPE, SIG_DFL);
    // Closing comes after the redirections: `closed` = 5 (binary 101) closes 0 and 2.
    for (int fd = 0; fd <= 2; ++fd)
      if (closed >> fd & 1) ::close(fd);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails Input() instead
  if (pipeInput) {
    ::close(in[0]);
    input_ = in[1];
  }
  ::close(err[1]);
  errors_ = err[0];
}

BatchProcess::~BatchProcess() {
  if (pid_ > 0 && code_ < 0) {
    CloseInput();
    Wait();
  }
  CloseInput();
  if (errors_ >= 0) ::close(errors_);
}

bool BatchProcess::Input(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void BatchProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void BatchProcess::Signal(int signal) { ::kill(pid_, signal); }

void BatchProcess::WaitUntilItCatches(int signal) const {
  for (;;) {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    bool exited = !status;
    while (std::getline(status, line)) {
      if (line.starts_with("State:") && line.find('Z') != std::string::npos) exited = true;
      // Bit signal - 1 stands for the signal: 15 is tested at 0x4000.
      if (line.starts_with("SigCgt:") && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1)) return;
    }
    if (exited) return;
    ::usleep(1000);
  }
}

int BatchProcess::Wait() {
  if (code_ >= 0) return code_;
  int status = 0;
  err_ = ReadFromChild(errors_, pid_, status);
  errors_ = -1;
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return code_;
}
