// Starting another program without a shell and without waiting for it: the
// system's side, in platform/posix/spawn.cpp. (The Win32 window port starts
// programs through the shell, over their owner window, and needs none.)
#pragma once

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH) with the rest as its arguments, detached
// from this process. Returns 0 once the program runs, or the system's code
// of the failure, which native::ErrorText words (the program not found, not
// executable, no process to be had).
int SpawnDetached(const std::vector<std::string>& argv);
