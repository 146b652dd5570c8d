/*
 * Hands over and closes owned descriptors, and writes a whole buffer through repeated write calls.
 */
#include "velmo/util/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// The member becomes -1 before the close, so even after a failed close the destructor cannot close
// a number that was reused meanwhile.
int FileDescriptor::close() { return ::close(std::exchange(fd_, -1)); }

void FileDescriptor::reset() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // Read before pathToText can change it.
      const int error = errno;
      if (error == EINTR) continue;
      throwIoError(pathToText(path), "write", error);
    }
    // A write may take only part of the bytes; the next round sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velmo::util
