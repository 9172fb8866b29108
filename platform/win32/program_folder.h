// The folder of the running program, where the Windows build keeps its
// help pages (docs\ beside the .exe).
#pragma once

#include <string>

// The folder's path in the ANSI code page, ending in a backslash.
std::string ProgramFolder();
