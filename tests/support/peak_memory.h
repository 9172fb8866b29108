// The peak of this process's resident memory, as Linux keeps it.
#pragma once

#include <cstdio>

// The high-water mark of the process's resident memory (VmHWM) in KiB; -1
// when the system does not tell.
inline long PeakKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}
