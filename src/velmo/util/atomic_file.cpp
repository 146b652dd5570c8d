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

void throwFailure(const fs::path& subject, SystemFailure failure) {
  throwIoError(pathToText(subject), failure.operation, failure.error);
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target) : target_(resolveLinks(target)) {
  const fs::path folder = folderOf(target_);
  const FileDescriptor opened(openFolderForEntries(AT_FDCWD, folder.c_str(), 0));
  // Named as the temporary file would be: the folder is where it failed.
  if (opened.get() < 0) {
    throwIoError(pathToText(folder / temporaryNameFor(target_.filename().native())), "open", errno);
  }
  start(opened.get(), target_.filename().native());
}

AtomicFile::AtomicFile(const OwnFolder& folder, std::string_view name)
    : target_(folder.path() / std::string(name)) {
  start(folder.fd(), name);
}

void AtomicFile::start(int folder, std::string_view name) {
  const SystemFailure created = file_.create(folder, name);
  temporaryPath_ = folderOf(target_) / file_.name();
  if (created) throwFailure(temporaryPath_, created);
  if (const SystemFailure kept = file_.keepModeOfTarget()) throwFailure(temporaryPath_, kept);
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::write(std::string_view bytes) { writeAll(file_.fd(), bytes, temporaryPath_); }

void AtomicFile::setMode(unsigned mode) {
  if (::fchmod(file_.fd(), mode) != 0) throwIoError(pathToText(temporaryPath_), "chmod", errno);
}

void AtomicFile::commit() {
  DeferredFlush* deferral = DeferredFlush::covering(target_);
  if (deferral != nullptr) {
    // The writing starts now, so that the deferral's flush mostly finds it
    // done; a file system that cannot start it early flushes it then.
    (void)::sync_file_range(file_.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  } else if (const SystemFailure failure = file_.syncContent()) {
    throwFailure(temporaryPath_, failure);
  }
  if (const SystemFailure failure = file_.renameOverTarget()) throwFailure(target_, failure);
  if (deferral != nullptr) {
    deferral->files_.push_back(target_);
  } else if (const SystemFailure failure = syncFolder(file_.folder())) {
    throwFailure(folderOf(target_), failure);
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

namespace {

/// A temporary link beside the entry, renamed over it, then the folder flushed.
void renameNewLink(int folder, const fs::path& shownFolder, std::string_view name,
                   const fs::path& linkText) {
  std::string temporaryName;
  int result = -1;
  do {
    temporaryName = temporaryNameFor(name);
    result = ::symlinkat(linkText.c_str(), folder, temporaryName.c_str());
  } while (result != 0 && errno == EEXIST);
  if (result != 0) throwIoError(pathToText(shownFolder / temporaryName), "symlink", errno);
  const std::string target(name);
  if (::renameat(folder, temporaryName.c_str(), folder, target.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, temporaryName.c_str(), 0);
    throwIoError(pathToText(shownFolder / target), "rename", error);
  }
  if (const SystemFailure failure = syncFolder(folder)) throwFailure(shownFolder, failure);
}

}  // namespace

void replaceWithSymlink(const fs::path& target, const fs::path& linkText) {
  const fs::path folder = folderOf(target);
  const FileDescriptor opened(openFolderForEntries(AT_FDCWD, folder.c_str(), 0));
  if (opened.get() < 0) throwIoError(pathToText(folder), "open", errno);
  renameNewLink(opened.get(), folder, target.filename().native(), linkText);
}

void replaceWithSymlink(const OwnFolder& folder, std::string_view name, const fs::path& linkText) {
  renameNewLink(folder.fd(), folder.path(), name, linkText);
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

namespace {

// The rename's errno, or 0 once the entry has moved.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                          : errno;
}

}  // namespace

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  const int error = renameNoReplace(from, to);
  if (error == EEXIST) return false;
  // The system's own error, so an EPERM is not reported as EACCES.
  if (error != 0) throwIoError(pathToText(to), "rename", error);
  syncDirectory(folderOf(to));
  return true;
}

MoveOutcome moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  const int error = renameNoReplace(from, to);
  if (error == EEXIST) return MoveOutcome::Taken;
  if (error == EXDEV) return MoveOutcome::OtherFileSystem;
  if (error == EACCES || error == EPERM) return MoveOutcome::PermissionDenied;
  if (error != 0) throwIoError(pathToText(to), "rename", error);
  syncDirectory(folderOf(to));
  return MoveOutcome::Moved;
}

}  // namespace velmo::util
