// The one protocol of the tool's temporary files, for every writer of ours:
// a new file "<name>.velmo-<nine digits>.tmp" beside its target, locked
// (flock) while its writer lives, flushed to the disk, renamed over the
// target's own entry and its folder flushed after. The rename replaces the
// entry, whatever it is: a symbolic or a hard link there is replaced, never
// written through. And the opening of the tool's own folders, level by
// level, none of them through a link. Header-only and free of the rest of
// util/, so that the builder module, which links none of it, follows the
// same protocol; failures are returned, each writer throws its own errors.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace velmo::util {

inline constexpr std::string_view kTemporaryMark = ".velmo-";
inline constexpr std::string_view kTemporaryEnd = ".tmp";
inline constexpr std::size_t kTemporaryRandomDigits = 9;

/// The most bytes that a temporary name adds to its target's name: a name
/// that must fit in the file system has to leave this much room.
inline constexpr std::size_t kTemporaryNameExtraBytes =
    kTemporaryMark.size() + kTemporaryRandomDigits + kTemporaryEnd.size();

/// A system call that failed and its errno; none when `error` is 0.
struct SystemFailure {
  const char* operation = nullptr;
  int error = 0;

  explicit operator bool() const { return error != 0; }
};

/// The name of a new temporary file for a target named `name`.
inline std::string temporaryNameFor(std::string_view name) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string digits = std::to_string(generator() % 1000000000);
  std::string temporary(name);
  temporary += kTemporaryMark;
  temporary.append(kTemporaryRandomDigits - digits.size(), '0');
  temporary += digits;
  temporary += kTemporaryEnd;
  return temporary;
}

/// Whether the file name is one that temporaryNameFor gives. Such a file is
/// never one of the workspace's own: listings that take files leave it out.
inline bool isTemporaryFileName(std::string_view fileName) {
  const std::size_t extra = kTemporaryNameExtraBytes;
  if (fileName.size() <= extra || !fileName.ends_with(kTemporaryEnd)) return false;
  const std::string_view tail = fileName.substr(fileName.size() - extra);
  const std::string_view digits = tail.substr(kTemporaryMark.size(), kTemporaryRandomDigits);
  return tail.starts_with(kTemporaryMark) &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The text that refuses a link (or another kind of file) where a folder of
/// the tool's own should be.
inline std::string ownFolderRefusal(std::string_view path, bool isLink) {
  std::string text(path);
  text += isLink ? ": a symbolic link" : ": not a folder";
  text += " stands where velmo keeps a folder of its own; refused, and left as it is";
  return text;
}

/// Opens a folder (relative to `at`) to make, rename and remove its entries.
/// A folder that may be written but not read (mode -wx) is opened as a
/// place only (O_PATH), which serves all of that but its flush.
inline int openFolderForEntries(int at, const char* path, int flags) {
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
}

/// Flushes the open folder's entries. A file system that cannot flush
/// folders (EINVAL) and a folder opened as a place only (EBADF) are left as
/// they are: the change itself has succeeded.
inline SystemFailure syncFolder(int folder) {
  if (::fsync(folder) != 0 && errno != EINVAL && errno != EBADF) return {"fsync", errno};
  return {};
}

/// What opening a folder of the tool's own came to: the descriptor (-1 on
/// failure), or the failure, with `shown` the path reached so far (where it
/// failed). `refused` tells a link or a non-folder at `shown` from a failure
/// of the system.
struct OwnFolderOpening {
  int fd = -1;
  SystemFailure failure;
  bool refused = false;
  bool refusedLink = false;
  std::string shown;
};

enum class MissingFolder { Fail, Create };

/// Opens the entry `level` of the open folder `folder` as a folder of the
/// tool's own, never through a link (a link or a file there is refused),
/// made first when it is missing and asked for. `shown` is left to the caller.
inline OwnFolderOpening openOwnLevel(int folder, const std::string& level, MissingFolder missing) {
  OwnFolderOpening opening;
  opening.fd = openFolderForEntries(folder, level.c_str(), O_NOFOLLOW);
  if (opening.fd < 0 && errno == ENOENT && missing == MissingFolder::Create) {
    if (::mkdirat(folder, level.c_str(), 0777) != 0 && errno != EEXIST) {
      opening.failure = {"mkdir", errno};
      return opening;
    }
    opening.fd = openFolderForEntries(folder, level.c_str(), O_NOFOLLOW);
  }
  if (opening.fd < 0) {
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      struct stat status;
      opening.refused = true;
      opening.refusedLink = ::fstatat(folder, level.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISLNK(status.st_mode);
    }
    opening.failure = {"open", error};
  }
  return opening;
}

/// Opens the folder `base` (followed as the user set it up: a workspace
/// root, a problem folder), then each level of the relative path `inside`
/// below it with openOwnLevel, each relative to the one before: a link or a
/// file at any level is refused there. The caller owns the descriptor.
inline OwnFolderOpening openOwnFolder(std::string_view base, std::string_view inside,
                                      MissingFolder missing) {
  std::string shown = base.empty() ? "." : std::string(base);
  int fd = openFolderForEntries(AT_FDCWD, shown.c_str(), 0);
  if (fd < 0) {
    OwnFolderOpening failed;
    failed.failure = {"open", errno};
    failed.shown = std::move(shown);
    return failed;
  }
  while (!inside.empty()) {
    const std::size_t slash = inside.find('/');
    const std::string level(inside.substr(0, slash));
    inside = slash == std::string_view::npos ? std::string_view() : inside.substr(slash + 1);
    if (level.empty() || level == ".") continue;
    if (shown.back() != '/') shown += '/';
    shown += level;
    OwnFolderOpening next = openOwnLevel(fd, level, missing);
    ::close(fd);
    if (next.fd < 0) {
      next.shown = std::move(shown);
      return next;
    }
    fd = next.fd;
  }
  OwnFolderOpening opened;
  opened.fd = fd;
  opened.shown = std::move(shown);
  return opened;
}

/// A temporary file beside the entry `target` of an open folder, renamed
/// over that entry by commit(); until then the entry is untouched, and a
/// file that is never committed is removed. Locked from its creation to its
/// rename or removal, so that a cleanup tells it from one that a killed run
/// left (its lock free).
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    // Removed while still locked, so no cleanup ever finds it unlocked.
    if (fd_ >= 0 && !renamed_) ::unlinkat(folder_, name_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
  }

  /// Creates the file in the open folder (which it keeps a descriptor of its
  /// own to), for the entry `target`. Between the creation and the lock a
  /// cleanup may have taken it for a stale one and removed it: a file that
  /// no name leads to any more is given up for another.
  SystemFailure create(int folder, std::string_view target) {
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) return {"open", errno};
    target_ = target;
    for (;;) {
      name_ = temporaryNameFor(target);
      fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
      if (fd_ < 0) {
        if (errno == EEXIST) continue;
        return {"open", errno};
      }
      int locked;
      do {
        locked = ::flock(fd_, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
      if (locked != 0) return {"flock", errno};
      struct stat status;
      if (::fstat(fd_, &status) != 0) return {"stat", errno};
      if (status.st_nlink > 0) return {};
      ::close(fd_);
      fd_ = -1;
    }
  }

  int fd() const { return fd_; }
  int folder() const { return folder_; }
  /// The temporary file's name in its folder.
  const std::string& name() const { return name_; }

  /// Gives the new content the permission bits of the regular file now at
  /// the target's entry (its own, not a link's target), when there is one.
  SystemFailure keepModeOfTarget() {
    struct stat status;
    if (::fstatat(folder_, target_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      return {};
    }
    if (::fchmod(fd_, status.st_mode & 07777) != 0) return {"chmod", errno};
    return {};
  }

  SystemFailure write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return {"write", errno};
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  /// Flushes the content to the disk: without it the rename can reach the
  /// disk first, and a power cut leave an empty file where the old one was.
  SystemFailure syncContent() {
    if (::fsync(fd_) != 0) return {"fsync", errno};
    return {};
  }

  /// Renames the file over the target's entry and closes it. Renamed before
  /// it is closed: closing releases the lock, and an unlocked temporary file
  /// is one that a cleanup may remove.
  SystemFailure renameOverTarget() {
    if (::renameat(folder_, name_.c_str(), folder_, target_.c_str()) != 0) {
      return {"rename", errno};
    }
    renamed_ = true;
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return {"close", errno};
    return {};
  }

  /// syncContent, renameOverTarget, then the folder's flush, so that after
  /// a power cut the target holds the old content or the new one.
  SystemFailure commit() {
    if (SystemFailure failure = syncContent()) return failure;
    if (SystemFailure failure = renameOverTarget()) return failure;
    return syncFolder(folder_);
  }

 private:
  int folder_ = -1;
  int fd_ = -1;
  bool renamed_ = false;
  std::string target_;
  std::string name_;
};

}  // namespace velmo::util
