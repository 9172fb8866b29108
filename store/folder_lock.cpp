/*
 * Wraps the native folder lock, sorting its failures into those returned and those passed over.
 */
#include "store/folder_lock.h"

std::optional<FileError> FolderLock::Take(const std::string& folder, bool wait) {
  // Dropped first, so that a failed Take leaves nothing held.
  Release();
  native::Handle lock = native::kNoFile;
  const int code = native::LockFolder(folder, std::string(kLockFileName), wait, lock);
  if (code == 0) {
    lock_ = lock;
    return std::nullopt;
  }
  if (code == native::kFolderBusy || code == native::kNoLockFile || code == native::InterruptedCode())
    return FileError{FileAction::Open, folder, code};
  // Also nullopt, so only Held tells whether the lock was taken.
  return std::nullopt;
}

void FolderLock::Release() {
  native::UnlockFolder(lock_);
  lock_ = native::kNoFile;
}
