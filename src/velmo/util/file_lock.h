// An exclusive advisory lock on a file, bound to one opening of it.
#pragma once

#include <filesystem>
#include <optional>

#include "velmo/util/file_descriptor.h"

namespace velmo::util {

/// Held while the object lives. Any other opening of the file, in this process
/// or another, is refused the lock until this one is released.
class FileLock {
 public:
  /// Opens the file for writing, creating it (mode 0666 less the umask) and
  /// never truncating it, and locks it without waiting. Empty when another
  /// opening holds the lock. Anything but a regular file at the path (a
  /// symbolic link, a named pipe, a folder, a device) is refused at once and
  /// left as it is: IoError "<path>: lock: not a regular file (<what it is>);
  /// refused, and left as it is". Throws IoError too when the file cannot be
  /// opened or the lock request fails for another reason.
  static std::optional<FileLock> tryLock(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Closes the opening, which releases the lock; a second call does nothing.
  void release() noexcept;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  FileDescriptor fd_;
};

}  // namespace velmo::util
