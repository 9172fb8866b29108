// One run at a time in a folder: an exclusive lock between processes
// (native::LockFolder), through the program's lock file where the system
// needs one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/native_file.h"

// The lock file's name in a locked folder, where the system locks a file in
// the folder rather than the folder itself (native::LockFolder).
inline constexpr std::string_view kLockFileName = ".brindlemark.lock";

// An exclusive lock on a folder for one run (native::LockFolder), released
// when the object goes.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(FolderLock&& o) noexcept : lock_(o.lock_) { o.lock_ = native::kNoFile; }
  FolderLock& operator=(FolderLock&& o) noexcept {
    if (this != &o) {
      Release();
      lock_ = o.lock_;
      o.lock_ = native::kNoFile;
    }
    return *this;
  }

  // Takes the lock of `folder`, waiting for it with `wait`. Another run
  // holding it gives native::kFolderBusy (an interrupted wait
  // native::InterruptedCode()). A folder that cannot be locked at all (one
  // that does not exist, or a file system without locks) is run unlocked:
  // its own errors come when its files are written. A folder that can be
  // written but not read is locked through its lock file (native::LockFolder),
  // and refused with native::kNoLockFile when that file cannot be locked.
  std::optional<FileError> Take(const std::string& folder, bool wait);
  bool Held() const { return lock_ != native::kNoFile; }
  void Release();

 private:
  native::Handle lock_ = native::kNoFile;
};
