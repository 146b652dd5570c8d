#include "velmo/testing/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "velmo/util/io_error.h"

namespace velmo::testing {

namespace {

namespace fs = std::filesystem;

/// Takes a plain C string so that nothing allocates before errno is read.
[[noreturn]] void throwIoError(const char* what, const fs::path& path, int error) {
  throw util::IoError(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

/// Closes the descriptor on every way out of the copy.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now so that a late write error (reported by close) is not lost.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

int openRetrying(const fs::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void copyContent(int in, int out, const fs::path& source, const fs::path& target) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwIoError("Cannot read", source, errno);
    }
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        throwIoError("Cannot write", target, errno);
      }
      done += put;
    }
  }
}

}  // namespace

void copyFile(const fs::path& source, const fs::path& target) {
  // The source is opened first so that a missing source leaves the target alone.
  Descriptor in(openRetrying(source, O_RDONLY | O_CLOEXEC | O_NOCTTY, 0));
  if (in.get() < 0) throwIoError("Cannot open", source, errno);
  struct stat sourceStatus;
  if (::fstat(in.get(), &sourceStatus) != 0) throwIoError("Cannot examine", source, errno);
  // A directory opens for reading on Linux; refuse it before the target is touched.
  if (S_ISDIR(sourceStatus.st_mode)) throwIoError("Cannot copy", source, EISDIR);

  // Opened without truncation: the target may be the source itself (a hard
  // link, a link to it), and truncating it would lose the data.
  Descriptor out(openRetrying(target, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (out.get() < 0) throwIoError("Cannot open", target, errno);
  struct stat targetStatus;
  if (::fstat(out.get(), &targetStatus) != 0) throwIoError("Cannot examine", target, errno);
  if (targetStatus.st_dev == sourceStatus.st_dev && targetStatus.st_ino == sourceStatus.st_ino)
    throw util::IoError("Cannot copy " + source.string() + " onto itself");
  if (::ftruncate(out.get(), 0) != 0) throwIoError("Cannot truncate", target, errno);

  copyContent(in.get(), out.get(), source, target);

  // Set-user-ID and set-group-ID are not carried over: a copy must not hand out
  // privileges. A failure here is not worth failing the copy for.
  (void)::fchmod(out.get(), sourceStatus.st_mode & 07777 & ~(S_ISUID | S_ISGID));
  if (out.close() != 0) throwIoError("Cannot write", target, errno);
}

}  // namespace velmo::testing
