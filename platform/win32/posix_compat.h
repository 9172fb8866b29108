// The few POSIX names that the portable code uses and MinGW's C runtime
// lacks. Included first in every file of the Windows build.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
// Windows handles are not inherited unless asked for.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#endif
