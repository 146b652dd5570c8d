#include "velmo/testing/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace velmo::testing {

namespace {

[[noreturn]] void throwCopyError(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

/// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now so that a failing close (a full disk on some file systems) is seen.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void writeAll(int fd, const char* data, std::size_t size, const std::filesystem::path& target) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throwCopyError("Cannot write file", target, errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void copyFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throwCopyError("Cannot open file", source, errno);
  struct stat sourceStatus;
  if (::fstat(in.get(), &sourceStatus) != 0) throwCopyError("Cannot read file", source, errno);
  // A directory opens for reading on Linux; refuse it before the target is touched.
  if (S_ISDIR(sourceStatus.st_mode)) throwCopyError("Cannot copy file", source, EISDIR);

  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) throwCopyError("Cannot open file", target, errno);
  char buffer[1 << 16];
  for (;;) {
    ssize_t count = ::read(in.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwCopyError("Cannot read file", source, errno);
    }
    if (count == 0) break;
    writeAll(out.get(), buffer, static_cast<std::size_t>(count), target);
  }
  // Permission bits are a courtesy: a file system without modes must not stop the copy.
  (void)::fchmod(out.get(), sourceStatus.st_mode & 07777);
  if (out.close() != 0) throwCopyError("Cannot write file", target, errno);
}

void copyFileToDir(const std::filesystem::path& source, const std::filesystem::path& directory) {
  copyFile(source, directory / source.filename());
}

}  // namespace velmo::testing
