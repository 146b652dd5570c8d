#include "velmo/util/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace velmo::util
