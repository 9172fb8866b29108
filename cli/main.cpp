// brindlemark-batch: the entry point.
#include <unistd.h>

#include <exception>
#include <iostream>

#include "cli/batch_command.h"

int main(int argc, char** argv) {
  try {
    return RunBatchCommand(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  } catch (const std::exception& e) {
    std::cerr << "brindlemark-batch: " << e.what() << '\n';
    return kExitFileError;
  }
}
