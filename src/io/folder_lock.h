// One build at a time in a folder. A run that delivers files into a folder holds the folder's
// exclusive lock from before its first file to after its last rename; a run that reads a
// compiled set holds the shared lock while it reads, so that it never sees a set half
// replaced. The locks are advisory: they order the program's own runs and bind nothing else.
//
// On POSIX systems the lock stands on the folder itself (flock), so no file of its own is
// left in it. Windows cannot lock a folder: there it stands on a hidden file in the folder,
// ".scenario-compactor.lock", which the system removes when the last run holding it ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace sc {

enum class LockMode { Shared, Exclusive };

// How long a run waits for another build in the folder before it gives up.
constexpr std::chrono::seconds kLockWaitBound{60};

// A held lock on a folder; let go when destroyed. Empty when the folder could not be locked.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return handle_ != -1; }
  void release();

 private:
  friend FolderLock lockFolder(const std::filesystem::path&, LockMode,
                               const std::function<void(const std::string&)>&,
                               std::chrono::milliseconds);
  intptr_t handle_ = -1;
};

// Takes the folder's lock, waiting while another run holds it. `say` is told once when the run
// waits, and once when the folder does not support locks (the run then goes on without one).
// A wait past the bound is a FileError naming the folder.
FolderLock lockFolder(const std::filesystem::path& folder, LockMode mode,
                      const std::function<void(const std::string&)>& say,
                      std::chrono::milliseconds bound = kLockWaitBound);

}  // namespace sc
