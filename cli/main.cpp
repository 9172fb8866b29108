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

// Ctrl+C, SIGTERM (twice, as timeout sends it), SIGHUP, SIGPIPE, SIGXFSZ and
// every other signal that would end the program cancel the run instead,
// which then ends as soon as it can and leaves the files as they were.
void CatchInterrupts() {
  native::CatchEndingSignals(&interrupted);
  native::StopWaitsOn(&interrupted);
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
    return RunBatchCommand(argc, argv, std::cout, std::cerr, native::StandardErrorIsTerminal(), &interrupted,
                           native::StandardOutputIsTerminal());
  } catch (const std::bad_alloc& e) {
    return OutOfMemory(std::cerr, e);
  } catch (const std::exception& e) {
    std::cerr << "brindlemark-batch: " << e.what() << '\n';
    return kExitFileError;
  }
}
