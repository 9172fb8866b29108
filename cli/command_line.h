// brindlemark-batch: the window's Extract and Count commands for scripts,
// cron jobs and servers without a display. The same runs, removal and
// reports as the window, through the same code; nothing is shown.
#pragma once

#include <ostream>

// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFileError = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;

// Runs the command line `argv` (argv[0] is the program's name): parses the
// options, reads the settings, runs the batch command and prints its summary
// to `out`. Messages go to `err`; the progress line too, when `errIsTerminal`.
// Returns the exit code. Sets the program-wide settings variables.
int RunBatchCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                    bool errIsTerminal);
