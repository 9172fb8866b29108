// brindlemark-batch: the window's Extract and Count commands for scripts,
// cron jobs and servers without a display. The same runs, removal and
// reports as the window, through the same code; nothing is shown.
#pragma once

#include <csignal>
#include <new>
#include <ostream>

// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFileError = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // Ctrl+C: 128 + SIGINT

// Runs the command line `argv` (argv[0] is the program's name): parses the
// options, reads the settings, runs the batch command and prints its summary
// to `out`. Messages go to `err`; the progress line too, when `errIsTerminal`.
// Returns the exit code. It reads the settings into a request of its own and
// sets no program-wide variable.
//
// `interrupted`, when given, is the signal number that a signal handler
// stores when Ctrl+C (or SIGTERM) comes: the run then stops as a cancel,
// leaving the previous files, and the exit code is 128 + that number (130
// for Ctrl+C).
//
// `outIsTerminal`: names that `history` and `changes` print to `out` are
// quoted as on a terminal (TerminalName).
int RunBatchCommand(int argc, char** argv, std::ostream& out, std::ostream& err, bool errIsTerminal,
                    const volatile std::sig_atomic_t* interrupted = nullptr, bool outIsTerminal = false);

// Says on `err` that memory ran out, and what for when the engine says
// (the names held to count them or to remove repeated ones); returns the
// exit code, kExitFileError.
int OutOfMemory(std::ostream& err, const std::bad_alloc& e);
