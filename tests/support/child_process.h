// Small pieces shared by the tests that run work in a child process or run
// the engine directly.
#pragma once

#include <sys/types.h>

#include <string>

#include "report/batch_run.h"

// Reads everything the child writes to `readFd` until it closes it, closes
// the descriptor, waits for the child and gives its wait status.
std::string ReadFromChild(int readFd, pid_t child, int& status);

// A Count TIC run of `source` in the chosen-file layout with repeated names
// removed, writing its files in `dir`.
BatchRequest CountRequest(const std::string& dir, const std::string& source);
