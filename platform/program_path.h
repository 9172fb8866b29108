// Where the running program's own file is, so that it finds the files
// installed beside it wherever the installation was put. One implementation
// per system: platform/posix/program_path.cpp (/proc/self/exe),
// platform/windows/program_path.cpp (GetModuleFileNameW).
#pragma once

#include <string>

// The full path of the running program's file, or empty when the system
// does not say.
std::string RunningProgramPath();
