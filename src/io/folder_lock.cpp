/*
 * Takes and gives back a folder's advisory lock through the native layer's handle. lockFolder
 * tries tryLockFolder every 10 ms until the lock is taken, the folder turns out not to support
 * locks, or the wait bound passes. A FolderLock owns the handle that tryLockFolder fills in, and
 * hands it on only by move. It passes the handle to unlockFolder on release, on destruction, and
 * before taking another lock by assignment.
 */
#include "io/folder_lock.h"

#include <cerrno>
#include <thread>
#include <utility>

#include "io/file_io.h"
#include "io/file_io_native.h"

namespace sc {

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, native::kNoLock)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // The lock this object holds is let go first, so assigning another lock into it does not leave
    // the old one held.
    release();
    handle_ = std::exchange(other.handle_, native::kNoLock);
  }
  return *this;
}

FolderLock::~FolderLock() {
  release();
}

void FolderLock::release() {
  // The handle is exchanged for kNoLock before unlocking, so a second release, or the destructor
  // after an explicit release, passes kNoLock rather than the same handle again.
  native::unlockFolder(std::exchange(handle_, native::kNoLock));
}

FolderLock lockFolder(const std::filesystem::path& folder, LockMode mode,
                      const std::function<void(const std::string&)>& say,
                      std::chrono::milliseconds bound) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  FolderLock lock;
  bool waiting = false;
  for (;;) {
    switch (native::tryLockFolder(dir, mode == LockMode::Exclusive, lock.handle_)) {
      case native::LockTry::Taken:
        return lock;
      case native::LockTry::Unsupported: {
        // A missing folder has nothing to guard: what the run does there fails on its own.
        int e = errno;
        // errno is read before release, so the native unlock cannot change the reason that is
        // reported.
        lock.release();
        if (e != ENOENT)
          say("cannot lock the folder (" + native::reason(e) + "); going on without the lock");
        return lock;
      }
      case native::LockTry::Busy:
        break;
    }
    // The waiting message is said once per call, on the first Busy answer.
    if (!waiting) {
      say("waiting for another build in the folder");
      waiting = true;
    }
    // The deadline is checked only after a try, so even a zero bound tries the lock once.
    if (std::chrono::steady_clock::now() >= deadline) {
      lock.release();
      // duration_cast truncates: a 60000 ms bound reports "60 s", and a bound under a second
      // reports "0 s".
      auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound).count();
      throw FileError(dir, "another build in the folder held its lock for more than " +
                               std::to_string(seconds) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace sc
