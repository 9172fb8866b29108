// A folder's entries before and after a command, to show that nothing but
// the program's own files changed.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// An entry: type, permissions and content (size and modification time for
// files over a MiB; the target for a link).
struct Entry {
  char type = '?';
  mode_t mode = 0;
  std::string content;
  bool operator==(const Entry&) const = default;
};
// Every entry under a folder, by path relative to it. Walked with
// descriptors, so that paths longer than the system takes in one piece are
// walked too.
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const std::string& folder);

// The names in an open folder, without "." and "..".
std::vector<std::string> EntryNames(int dirFd);

// Every path of before or after that is not in `own` is there in both, alike.
// An own name that ends in '/' is a folder whose entries are all own.
void ExpectOnlyOwnFilesDiffer(const Snapshot& before, const Snapshot& after, const std::set<std::string>& own,
                              const std::string& where);
