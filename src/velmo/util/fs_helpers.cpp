#include "velmo/util/fs_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "velmo/util/atomic_file.h"
#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

/// The failed call's errno, read before anything else can change it.
[[noreturn]] void throwLastError(const fs::path& path, std::string_view operation) {
  int error = errno;
  throwIoError(pathToText(path), operation, error);
}

int openRetrying(const fs::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

/// The whole last component: "case1.in", "results.old", ".velmoproblem".
/// A path with a trailing separator names its last directory.
fs::path finalComponent(const fs::path& path) {
  fs::path name = path.filename();
  if (name.empty()) name = path.parent_path().filename();
  if (name.empty() || name == "." || name == "..") {
    throw IoError(pathToText(path) + ": no file name to copy under");
  }
  return name;
}

void copyContent(int in, int out, const fs::path& source, const fs::path& target) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwLastError(source, "read");
    }
    if (got == 0) return;
    writeAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), target);
  }
}

using Identity = std::pair<dev_t, ino_t>;

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

/// Where a copy goes: a path (a link there followed, as for every file the
/// user keeps) or an entry of the tool's own folder (never followed).
struct CopyTarget {
  const OwnFolder* folder = nullptr;
  fs::path path;
  std::string name;

  /// The status of what the target names: the file a link leads to for a
  /// path, the entry itself in an own folder.
  bool status(struct stat& result) const {
    if (folder == nullptr) return ::stat(path.c_str(), &result) == 0;
    return ::fstatat(folder->fd(), name.c_str(), &result, AT_SYMLINK_NOFOLLOW) == 0;
  }
  bool entryStatus(struct stat& result) const {
    if (folder == nullptr) return ::lstat(path.c_str(), &result) == 0;
    return ::fstatat(folder->fd(), name.c_str(), &result, AT_SYMLINK_NOFOLLOW) == 0;
  }
  bool writable() const {
    if (folder == nullptr) {
      return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
    }
    struct stat entry;
    if (!entryStatus(entry) || !S_ISREG(entry.st_mode)) return true;
    return ::faccessat(folder->fd(), name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
  }
};

/// Copies the link itself, never what it leads to.
void copyLink(const fs::path& source, const CopyTarget& target, LinkText links) {
  std::error_code error;
  fs::path text = fs::read_symlink(source, error);
  if (error) throwIoError(pathToText(source), "readlink", error.value());
  if (links == LinkText::Anchored && text.is_relative()) {
    fs::path folder = fs::absolute(source, error).parent_path();
    if (error) throwIoError(pathToText(source), "absolute path", error.value());
    text = folder / text;
  }
  // Replacing the very file the link leads to with the link would lose it.
  struct stat linked;
  struct stat existing;
  if (::stat(source.c_str(), &linked) == 0 && target.entryStatus(existing) &&
      !S_ISLNK(existing.st_mode) && identityOf(linked) == identityOf(existing)) {
    throw IoError(pathToText(source) + ": copy: the target " + pathToText(target.path) +
                  " is the file the link leads to");
  }
  if (target.folder == nullptr) {
    replaceWithSymlink(target.path, text);
  } else {
    replaceWithSymlink(*target.folder, target.name, text);
  }
}

void copyFileTo(const fs::path& source, const CopyTarget& target, LinkText links);

void makeDirectory(const fs::path& path) {
  for (;;) {
    if (::mkdir(path.c_str(), 0777) == 0) return;
    int error = errno;
    if (error == EINTR) continue;
    if (error == EEXIST && isDirectory(path)) return;
    throwIoError(pathToText(path), "mkdir", error);
  }
}

struct TreeCopy {
  /// Directories of the source on the way down: a link back to one is a cycle.
  std::set<Identity> ancestors;
  /// Directories made or merged into: copying one of them would chase its own tail.
  std::set<Identity> targets;
};

void copyTreeInto(const fs::path& source, const fs::path& parent, TreeCopy& copy) {
  fs::path target = parent / finalComponent(source);
  makeDirectory(target);
  struct stat targetStatus;
  if (::stat(target.c_str(), &targetStatus) == 0) copy.targets.insert(identityOf(targetStatus));

  const std::vector<fs::path> entries = listDirectory(source);

  // One status query per entry, links not followed (a link is copied as a
  // link); entries that cannot be examined are skipped.
  std::vector<fs::path> files;
  std::vector<std::pair<fs::path, Identity>> directories;
  for (const fs::path& entry : entries) {
    if (isTemporaryFileName(entry.filename().native())) continue;
    struct stat status;
    if (::lstat(entry.c_str(), &status) != 0) continue;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) files.push_back(entry);
    if (S_ISDIR(status.st_mode)) directories.emplace_back(entry, identityOf(status));
  }
  for (const fs::path& file : files) copyFileToDir(file, target);
  for (const auto& [directory, identity] : directories) {
    if (copy.ancestors.count(identity) || copy.targets.count(identity)) continue;
    copy.ancestors.insert(identity);
    copyTreeInto(directory, target, copy);
    copy.ancestors.erase(identity);
  }
}

}  // namespace

namespace {

void copyFileTo(const fs::path& source, const CopyTarget& target, LinkText links) {
  struct stat sourceStatus;
  if (::lstat(source.c_str(), &sourceStatus) != 0) throwLastError(source, "stat");
  if (S_ISLNK(sourceStatus.st_mode)) {
    copyLink(source, target, links);
    return;
  }
  // The source is opened first so that a missing source leaves the target
  // alone; without blocking, so that a named pipe is refused below, not waited on.
  FileDescriptor in(
      openRetrying(source, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (in.get() < 0) throwLastError(source, "open");
  if (::fstat(in.get(), &sourceStatus) != 0) throwLastError(source, "stat");
  // A directory opens for reading on Linux; refuse it, and anything else that
  // is no regular file, before the target is touched.
  if (S_ISDIR(sourceStatus.st_mode)) throwIoError(pathToText(source), "copy", EISDIR);
  if (!S_ISREG(sourceStatus.st_mode)) {
    throw IoError(pathToText(source) + ": copy: not a regular file");
  }
  // Replacing a hard link to the source, or a link to it, would only cut the
  // link; a copy onto itself is still a mistake worth reporting.
  struct stat targetStatus;
  if (target.status(targetStatus) && identityOf(targetStatus) == identityOf(sourceStatus)) {
    throw IoError(pathToText(source) + ": copy: the target " + pathToText(target.path) +
                  " is the source itself");
  }
  // The copy replaces the target through a rename, which a read-only file
  // does not stop; a target its owner made read-only stays refused, as an
  // opening for writing would refuse it.
  if (!target.writable()) throwIoError(pathToText(target.path), "open", EACCES);

  AtomicFile out =
      target.folder == nullptr ? AtomicFile(target.path) : AtomicFile(*target.folder, target.name);
  copyContent(in.get(), out.fd(), source, out.temporaryPath());
  // Set-user-ID and set-group-ID are not carried over: a copy must not hand out
  // privileges.
  out.setMode(sourceStatus.st_mode & 07777 & ~(S_ISUID | S_ISGID));
  out.commit();
}

}  // namespace

bool isFile(const fs::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool isDirectory(const fs::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

std::vector<fs::path> listDirectory(const fs::path& directory) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator it(directory, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    // Joined by hand so that each path keeps the directory's spelling.
    entries.push_back(directory / it->path().filename());
  }
  if (error) throw IoError(pathToText(directory) + ": list directory: " + error.message());
  return entries;
}

std::vector<bool> mapIsFile(const std::vector<fs::path>& paths) {
  std::vector<bool> flags;
  flags.reserve(paths.size());
  for (const fs::path& path : paths) flags.push_back(isFile(path));
  return flags;
}

std::vector<bool> mapIsDirectory(const std::vector<fs::path>& paths) {
  std::vector<bool> flags;
  flags.reserve(paths.size());
  for (const fs::path& path : paths) flags.push_back(isDirectory(path));
  return flags;
}

void copyFile(const fs::path& source, const fs::path& target, LinkText links) {
  copyFileTo(source, CopyTarget{nullptr, target, {}}, links);
}

void copyFile(const fs::path& source, const OwnFolder& folder, std::string_view name,
              LinkText links) {
  copyFileTo(source, CopyTarget{&folder, folder.path() / std::string(name), std::string(name)},
             links);
}

void copyFileToDir(const fs::path& source, const fs::path& directory, LinkText links) {
  copyFile(source, directory / finalComponent(source), links);
}

void copyTree(const fs::path& source, const fs::path& parent) {
  TreeCopy copy;
  struct stat status;
  if (::stat(source.c_str(), &status) == 0) copy.ancestors.insert(identityOf(status));
  copyTreeInto(source, parent, copy);
}

void createDirectory(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  if (error == EEXIST && isDirectory(path)) return;
  throwIoError(pathToText(path), "mkdir", error);
}

void createDirectories(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) throwIoError(pathToText(path), "create directory", error.value());
}

}  // namespace velmo::util
