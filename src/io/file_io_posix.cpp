// The file system's primitive steps on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "io/file_io_native.h"

namespace sc::native {
namespace fs = std::filesystem;

namespace {
int fd(File f) {
  return static_cast<int>(f);
}

Type typeOf(mode_t mode) {
  if (S_ISREG(mode)) return Type::Regular;
  if (S_ISLNK(mode)) return Type::Link;
  if (S_ISDIR(mode)) return Type::Folder;
  if (S_ISFIFO(mode)) return Type::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return Type::Device;
  if (S_ISSOCK(mode)) return Type::Socket;
  return Type::Other;
}

void fill(const struct stat& st, Info& info) {
  info.type = typeOf(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
}
}  // namespace

bool createExclusive(const fs::path& name, File& file) {
  // O_EXCL with O_CREAT fails with EEXIST on any name already there, a dangling link included, and
  // createSibling retries with a new name on EEXIST; the mode 0644 is cut by the umask and may be
  // replaced by keepMode.
  int d = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  file = d;
  return d >= 0;
}

bool writeSome(File file, const char* data, size_t size, size_t& written) {
  // A short write returns true with written below size, and writeAll loops for the rest; an
  // interrupted write returns false with EINTR, which writeAll retries.
  ssize_t n = ::write(fd(file), data, size);
  if (n < 0) return false;
  written = static_cast<size_t>(n);
  return true;
}

bool syncFile(File file) {
  return ::fsync(fd(file)) == 0;
}

bool closeFile(File file) {
  return ::close(fd(file)) == 0;
}

void letGoOpenFiles() {}  // an open file's name goes like any other here

bool openForReading(const fs::path& name, File& file) {
  // Without blocking, so that a FIFO without a writer cannot hold the program.
  int d = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  file = d;
  return d >= 0;
}

bool infoOf(File file, Info& info) {
  struct stat st;
  if (::fstat(fd(file), &st) != 0) return false;
  fill(st, info);
  return true;
}

bool readSome(File file, char* buffer, size_t size, size_t& got) {
  ssize_t n = ::read(fd(file), buffer, size);
  if (n < 0) return false;
  got = static_cast<size_t>(n);
  return true;
}

// Only ENOENT becomes Type::Missing with true; any other stat error, ENOTDIR or EACCES among them,
// is a failure with errno kept.
bool look(const fs::path& name, bool followLinks, Info& info) {
  struct stat st;
  int r = followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  if (r != 0) {
    if (errno != ENOENT) return false;
    info = Info{};
    return true;
  }
  fill(st, info);
  return true;
}

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool removeFile(const fs::path& name) {
  return ::unlink(name.c_str()) == 0;
}

bool renameReplace(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool hardLink(const fs::path& existing, const fs::path& name) {
  return ::link(existing.c_str(), name.c_str()) == 0;
}

bool copyLink(const fs::path& link, const fs::path& name) {
  struct stat st;
  if (::lstat(link.c_str(), &st) != 0) return false;
  // For a link, lstat's size is its target's length; readlink writes no terminator, so the string
  // is cut to the count it returns.
  std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
  ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n < 0) return false;
  target.resize(static_cast<size_t>(n));
  return ::symlink(target.c_str(), name.c_str()) == 0;
}

bool syncFolder(const fs::path& folder) {
  int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  // The step is counted only once the folder is open; errno is saved across close so the caller
  // reports fsync's reason, or EIO from a planned fault.
  bool ok = io_fault::proceed() && ::fsync(d) == 0;
  int e = errno;
  ::close(d);
  errno = e;
  return ok;
}

void keepMode(const fs::path& earlier, File file) {
  struct stat st;
  // lstat, not stat: a link at the name gives no mode. The mask keeps the permission, setuid,
  // setgid and sticky bits, and a failing fchmod is ignored.
  if (::lstat(earlier.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::fchmod(fd(file), st.st_mode & 07777);
  }
}

size_t longestName(const fs::path& folder) {
  fs::path at = folder.empty() ? fs::path(".") : folder;
  for (;;) {
    // pathconf returns -1 both for "no limit" and on error; clearing errno first tells them apart.
    errno = 0;
    long n = ::pathconf(at.c_str(), _PC_NAME_MAX);
    if (n > 0) return static_cast<size_t>(n);
    // A missing folder walks upward: "out/new/deep" tries "out/new", then "out", then "."; the
    // walk ends at a root or on any error but ENOENT, giving NAME_MAX.
    if (errno != ENOENT || !at.has_relative_path() || at.parent_path() == at) break;
    at = at.parent_path().empty() ? fs::path(".") : at.parent_path();
  }
  return NAME_MAX;
}

LockTry tryLockFolder(const fs::path& folder, bool exclusive, File& held) {
  // The lock stands on the folder itself, so that no file of its own is ever left in it.
  if (held == kNoLock) {
    int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return LockTry::Unsupported;
    held = d;
  }
  for (;;) {
    if (::flock(fd(held), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return LockTry::Taken;
    if (errno == EINTR) continue;
    // With LOCK_NB, a lock held by another run gives EWOULDBLOCK, which is Busy; any other error
    // is Unsupported.
    return errno == EWOULDBLOCK ? LockTry::Busy : LockTry::Unsupported;
  }
}

void unlockFolder(File held) {
  if (held != kNoLock) ::close(fd(held));  // closing lets the lock go
}

bool isClosedPipe(int stream) {
  struct stat st;
  if (::fstat(stream, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
  // A zero timeout makes poll only look; POLLERR or POLLHUP on the write side means the reader has
  // gone.
  struct pollfd p = {stream, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

void touchTogether(const std::vector<fs::path>& files) {
  struct timespec now[2];
  ::clock_gettime(CLOCK_REALTIME, &now[0]);
  // times[0] is the access time and times[1] the modification time; both take the same instant,
  // and a failing utimensat is ignored.
  now[1] = now[0];
  for (const fs::path& f : files) ::utimensat(AT_FDCWD, f.c_str(), now, 0);
}

uint64_t processId() {
  return static_cast<uint64_t>(::getpid());
}

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace sc::native
