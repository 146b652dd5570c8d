// An open file descriptor owned by one object and closed when it goes, and
// the write loop every file writer of ours shares.
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

namespace velmo::util {

/// Owns the descriptor it is given (-1 for none) and closes it on every way
/// out of the scope that holds it.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  /// Closes the descriptor held before and takes the other one's.
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }

  /// Closes now and returns what close(2) returned, so that a late write
  /// error (reported by close) is not lost. Holds no descriptor afterwards.
  int close();

  /// Closes now, ignoring the result; nothing is done when none is held.
  void reset() noexcept;

 private:
  int fd_ = -1;
};

/// Writes every byte to the descriptor, retrying interrupted writes. Throws
/// IoError "<path>: write: <the system's text>" naming the file written.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path);

}  // namespace velmo::util
