#include "velmo/util/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <system_error>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".velmo-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kRandomDigits = 9;
static_assert(kTemporaryMark.size() + kRandomDigits + kTemporaryEnd.size() ==
              kTemporaryNameExtraBytes);

std::string randomPart() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string digits = std::to_string(generator() % 1000000000);
  return std::string(kRandomDigits - digits.size(), '0') + digits;
}

// A symbolic link is kept: the file it points to is the one replaced.
fs::path resolveLinks(const fs::path& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved;
}

fs::path folderOf(const fs::path& path) {
  fs::path directory = path.parent_path();
  return directory.empty() ? fs::path(".") : directory;
}

fs::path temporaryBeside(const fs::path& path) {
  return folderOf(path) / (path.filename().string() + std::string(kTemporaryMark) + randomPart() +
                           std::string(kTemporaryEnd));
}

/// A new temporary file beside the target, locked. Between its creation and
/// the lock a cleanup may have taken it for a stale one and removed it (it
/// removes only under the lock, so the lock comes after that): a file that
/// no name leads to any more is given up for another.
FileDescriptor createLockedTemporary(const fs::path& target, fs::path& temporaryPath) {
  for (;;) {
    temporaryPath = temporaryBeside(target);
    FileDescriptor fd(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      throwIoError(pathToText(temporaryPath), "open", errno);
    }
    int locked;
    do {
      locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) throwIoError(pathToText(temporaryPath), "flock", errno);
    struct stat status;
    if (::fstat(fd.get(), &status) != 0) throwIoError(pathToText(temporaryPath), "stat", errno);
    if (status.st_nlink > 0) return fd;
  }
}

void renameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throwIoError(pathToText(to), "rename", errno);
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target) : target_(resolveLinks(target)) {
  fd_ = createLockedTemporary(target_, temporaryPath_);

  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) setMode(info.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  // Removed while still locked, so no cleanup ever finds it unlocked.
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

void AtomicFile::write(std::string_view bytes) { writeAll(fd_.get(), bytes, temporaryPath_); }

void AtomicFile::setMode(unsigned mode) {
  if (::fchmod(fd_.get(), mode) != 0) throwIoError(pathToText(temporaryPath_), "chmod", errno);
}

void AtomicFile::commit() {
  DeferredFlush* deferral = DeferredFlush::covering(target_);
  if (deferral != nullptr) {
    // The writing starts now, so that the deferral's flush mostly finds it
    // done; a file system that cannot start it early flushes it then.
    (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  } else if (::fsync(fd_.get()) != 0) {
    // Without the flush the rename can reach the disk before the content: a
    // power cut would then leave an empty file where the old one was.
    throwIoError(pathToText(temporaryPath_), "fsync", errno);
  }
  // Renamed before it is closed: closing releases the lock, and an unlocked
  // temporary file is one that a cleanup may remove.
  renameOver(temporaryPath_, target_);
  committed_ = true;
  if (fd_.close() != 0) throwIoError(pathToText(target_), "close", errno);
  if (deferral != nullptr) {
    deferral->files_.push_back(target_);
  } else {
    syncDirectory(folderOf(target_));
  }
}

namespace {

thread_local DeferredFlush* innermostDeferral = nullptr;

bool isInside(const fs::path& path, const fs::path& folder) {
  const auto [inFolder, inPath] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

void syncFile(const fs::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // A file removed since its commit has nothing left to flush; its folder's
  // flush keeps the removal.
  if (fd.get() < 0 && errno == ENOENT) return;
  if (fd.get() < 0) throwIoError(pathToText(path), "open", errno);
  if (::fsync(fd.get()) != 0) throwIoError(pathToText(path), "fsync", errno);
}

}  // namespace

DeferredFlush::DeferredFlush(fs::path folder)
    : folder_(std::move(folder)), outer_(innermostDeferral) {
  innermostDeferral = this;
}

DeferredFlush::~DeferredFlush() {
  // Deferrals may end in any order.
  DeferredFlush** link = &innermostDeferral;
  while (*link != nullptr && *link != this) link = &(*link)->outer_;
  if (*link == this) *link = outer_;
}

DeferredFlush* DeferredFlush::covering(const fs::path& path) {
  for (DeferredFlush* deferral = innermostDeferral; deferral != nullptr;
       deferral = deferral->outer_) {
    if (isInside(path, deferral->folder_)) return deferral;
  }
  return nullptr;
}

void DeferredFlush::flush() {
  std::set<fs::path> folders;
  for (const fs::path& file : files_) {
    syncFile(file);
    folders.insert(folderOf(file));
  }
  for (const fs::path& folder : folders) syncDirectory(folder);
  files_.clear();
}

bool isTemporaryFileName(std::string_view fileName) {
  const std::size_t extra = kTemporaryNameExtraBytes;
  if (fileName.size() <= extra || !fileName.ends_with(kTemporaryEnd)) return false;
  const std::string_view tail = fileName.substr(fileName.size() - extra);
  const std::string_view digits = tail.substr(kTemporaryMark.size(), kRandomDigits);
  return tail.starts_with(kTemporaryMark) &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void replaceWithSymlink(const fs::path& target, const fs::path& linkText) {
  fs::path temporaryPath;
  int result = -1;
  do {
    temporaryPath = temporaryBeside(target);
    result = ::symlink(linkText.c_str(), temporaryPath.c_str());
  } while (result != 0 && errno == EEXIST);
  if (result != 0) throwIoError(pathToText(temporaryPath), "symlink", errno);
  try {
    renameOver(temporaryPath, target);
  } catch (...) {
    ::unlink(temporaryPath.c_str());
    throw;
  }
  syncDirectory(folderOf(target));
}

void syncDirectory(const fs::path& directory) {
  FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that may be written but not read (mode -wx) cannot be opened
  // to flush; the write itself has succeeded.
  if (fd.get() < 0) {
    if (errno == EACCES) return;
    throwIoError(pathToText(directory), "open", errno);
  }
  // EINVAL: this file system does not flush folders (their entries are
  // then written with the files, or never kept at all).
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    throwIoError(pathToText(directory), "fsync", errno);
  }
}

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  const MoveOutcome outcome = moveWithoutReplacing(from, to);
  if (outcome == MoveOutcome::OtherFileSystem) throwIoError(pathToText(to), "rename", EXDEV);
  return outcome == MoveOutcome::Moved;
}

MoveOutcome moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (error == EEXIST) return MoveOutcome::Taken;
    if (error == EXDEV) return MoveOutcome::OtherFileSystem;
    throwIoError(pathToText(to), "rename", error);
  }
  syncDirectory(folderOf(to));
  return MoveOutcome::Moved;
}

}  // namespace velmo::util
