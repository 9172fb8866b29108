// Starting another program without a shell and without waiting for it: the
// system's side, in platform/posix/spawn.cpp. (The Win32 window port starts
// programs through the shell, over their owner window, and needs none.)
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH) with the rest as its arguments, detached
// from this process. Returns 0 once the program runs, or the system's code
// of the failure, which native::ErrorText words (the program not found, not
// executable, no process to be had).
int SpawnDetached(const std::vector<std::string>& argv);

// A program started as SpawnDetached starts it, with a small process of ours
// beside it that waits for its end and then writes its exit status into
// `statusPipe` (readable then). The program may run as long as it likes;
// should this process end first, the program runs on.
struct WatchedProgram {
  int error = 0;        // as SpawnDetached returns it; nothing to watch unless 0
  int statusPipe = -1;  // read end, close-on-exec
  pid_t watcher = -1;   // the waiting process, reaped by CollectExitStatus
};
WatchedProgram SpawnWatched(const std::vector<std::string>& argv);
// Once statusPipe is readable: the program's exit status (0 to 255), or -1
// when it ended by a signal. Closes the pipe and reaps the watcher.
int CollectExitStatus(WatchedProgram& program);
