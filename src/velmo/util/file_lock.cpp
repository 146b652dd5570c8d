#include "velmo/util/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

std::string_view kindOfEntry(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "an entry of another kind";
}

[[noreturn]] void refuseNonFile(const std::filesystem::path& path, mode_t mode) {
  throw IoError(pathToText(path) + ": lock: not a regular file (" + std::string(kindOfEntry(mode)) +
                "); refused, and left as it is");
}

}  // namespace

std::optional<FileLock> FileLock::tryLock(const std::filesystem::path& path) {
  // Close-on-exec: a child started while the lock is held (a test builder)
  // must not keep the workspace locked after the tool has ended. Without
  // blocking and without following a link: a named pipe put in the file's
  // place would hold the open until a reader came, and a link would make
  // the lock file somewhere else.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
      refuseNonFile(path, status.st_mode);
    throwIoError(pathToText(path), "open", error);
  }
  FileLock lock(fd);
  // A pipe with a reader, or a device, opens at once: only a file is a lock.
  struct stat status;
  if (::fstat(fd, &status) != 0) throwIoError(pathToText(path), "stat", errno);
  if (!S_ISREG(status.st_mode)) refuseNonFile(path, status.st_mode);
  // flock, not fcntl locks: two openings in one process exclude each other.
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return lock;
  int error = errno;
  if (error == EWOULDBLOCK) return std::nullopt;
  throwIoError(pathToText(path), "flock", error);
}

void FileLock::release() noexcept { fd_.reset(); }

}  // namespace velmo::util
