// brindlemark-batch: the entry point.
#include <exception>
#include <iostream>

#include "cli/command_line.h"
#include "platform/native_file.h"

int main(int argc, char** argv) {
  try {
    return RunBatchCommand(argc, argv, std::cout, std::cerr, native::StandardErrorIsTerminal());
  } catch (const std::exception& e) {
    std::cerr << "brindlemark-batch: " << e.what() << '\n';
    return kExitFileError;
  }
}
