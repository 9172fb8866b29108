// brindlemark-batch: the entry point.
#include <csignal>
#include <exception>
#include <iostream>

#include "cli/command_line.h"
#include "platform/native_file.h"
#ifdef _WIN32
#include "platform/windows/console_text.h"
#endif

namespace {

volatile std::sig_atomic_t interrupted = 0;

// The first Ctrl+C (or SIGTERM) cancels the run, which then ends as soon as
// it can; a second one ends the program at once.
extern "C" void OnInterrupt(int signal) {
  if (interrupted != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  interrupted = signal;
}

void CatchInterrupts() {
#ifdef _WIN32
  // Windows has no sigaction: the C runtime's signal() catches Ctrl+C.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  native::StopWaitsOn(&interrupted);
  return;
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or wait returns
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  native::StopWaitsOn(&interrupted);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  native::KeepStandardStreamsOpen();
  CatchInterrupts();
#ifdef _WIN32
  UseUnicodeCommandLine(argc, argv);
  UseUnicodeStandardStreams();
#endif
  try {
    return RunBatchCommand(argc, argv, std::cout, std::cerr, native::StandardErrorIsTerminal(), &interrupted);
  } catch (const std::bad_alloc& e) {
    return OutOfMemory(std::cerr, e);
  } catch (const std::exception& e) {
    std::cerr << "brindlemark-batch: " << e.what() << '\n';
    return kExitFileError;
  }
}
