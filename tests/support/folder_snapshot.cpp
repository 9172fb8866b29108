/*
 * Records a folder tree as a map from relative path to entry, and compares two such maps. Take()
 * opens the root and SnapshotInto() descends from descriptor to descriptor, using EntryNames() for
 * each level. ExpectOnlyOwnFilesDiffer() then reports paths created, removed or changed, apart
 * from the program's own.
 */
#include "support/folder_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

void SnapshotInto(int dirFd, const std::string& prefix, Snapshot& into) {
  for (const std::string& name : EntryNames(dirFd)) {
    struct stat st;
    // Links are not followed, so a link is recorded as itself and cannot lead the walk out of the
    // folder or into a loop.
    ASSERT_EQ(::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << prefix << name;
    Entry& entry = into[prefix + name];
    entry.mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      entry.type = 'd';
      const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ASSERT_GE(sub, 0) << prefix << name;
      SnapshotInto(sub, prefix + name + "/", into);
      ::close(sub);
    } else if (S_ISLNK(st.st_mode)) {
      entry.type = 'l';
      char target[4096];
      const ssize_t n = ::readlinkat(dirFd, name.c_str(), target, sizeof target);
      entry.content.assign(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMiB) {
      // Large files are not read; a file that grows past 1 MiB also changes type from 'f' to 'F'.
      entry.type = 'F';
      entry.content = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    } else if (S_ISREG(st.st_mode)) {
      entry.type = 'f';
      const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        // Type and permissions are still compared for a file that cannot be opened.
        entry.content = "<unreadable>";
        continue;
      }
      char buf[65536];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) entry.content.append(buf, static_cast<std::size_t>(n));
      ::close(fd);
    }
  }
}

}  // namespace

std::vector<std::string> EntryNames(int dirFd) {
  std::vector<std::string> names;
  // closedir closes the duplicate, leaving dirFd open for the caller's fstatat and openat calls.
  DIR* d = ::fdopendir(::dup(dirFd));
  if (!d) return names;
  while (dirent* e = ::readdir(d))
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

Snapshot Take(const std::string& folder) {
  Snapshot s;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << folder;
  if (fd >= 0) {
    SnapshotInto(fd, "", s);
    ::close(fd);
  }
  return s;
}

void ExpectOnlyOwnFilesDiffer(const Snapshot& before, const Snapshot& after, const std::set<std::string>& own,
                              const std::string& where) {
  std::set<std::string> paths;
  for (const auto& [path, entry] : before) paths.insert(path);
  for (const auto& [path, entry] : after) paths.insert(path);
  for (const std::string& path : paths) {
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    if (own.count(path) || IsKeptWithTheSet(path.substr(path.rfind('/') + 1))) continue;
    // An own folder ("history/") owns everything in it.
    bool inOwnFolder = false;
    // For "history/a/b" this tries "history/" and then "history/a/". The folder's own entry is
    // recorded as "history", without a slash, so "history/" in `own` does not cover it.
    for (std::size_t slash = path.find('/'); slash != std::string::npos && !inOwnFolder;
         slash = path.find('/', slash + 1))
      inOwnFolder = own.count(path.substr(0, slash + 1)) != 0;
    if (inOwnFolder) continue;
    const auto b = before.find(path), a = after.find(path);
    if (b == before.end()) ADD_FAILURE() << where << ": created " << path.substr(0, 300);
    else if (a == after.end()) ADD_FAILURE() << where << ": removed " << path.substr(0, 300);
    else EXPECT_TRUE(b->second == a->second) << where << ": changed " << path.substr(0, 300);
  }
}
