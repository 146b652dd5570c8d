#include "velmo/util/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {

std::optional<FileLock> FileLock::tryLock(const std::filesystem::path& path) {
  // Close-on-exec: a child started while the lock is held (a test builder)
  // must not keep the workspace locked after the tool has ended.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    throwIoError(pathToText(path), "open", error);
  }
  FileLock lock(fd);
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
