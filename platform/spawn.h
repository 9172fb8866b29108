// Starting another program without a shell and without waiting for it.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH) with the rest as its arguments, detached
// from this process. Returns 0 once the program runs, or the errno of the
// failure (the program not found, not executable, no process to be had).
int SpawnDetached(const std::vector<std::string>& argv);
