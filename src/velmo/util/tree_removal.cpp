#include "velmo/util/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "velmo/util/atomic_file.h"
#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/temporary_file.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

thread_local int lastRemovalError = 0;

std::string failureText(const fs::path& path, int error) {
  lastRemovalError = error;
  return pathToText(path) + ": " + std::strerror(error);
}

/// unlink(2) refuses a folder with EISDIR on Linux, EPERM where POSIX allows.
bool isFolderRefusal(int error) { return error == EISDIR || error == EPERM; }

/// The names in the open folder, read through a descriptor of its own so that
/// the folder's descriptor stays for the removals.
std::optional<std::string> listNames(int folder, const fs::path& shown,
                                     std::vector<std::string>& names) {
  const int listing = ::dup(folder);
  if (listing < 0) return failureText(shown, errno);
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(listing), &::closedir);
  if (!directory) {
    const int error = errno;
    ::close(listing);
    return failureText(shown, error);
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) return failureText(shown, errno);
  return std::nullopt;
}

std::optional<std::string> removeContents(int folder, const fs::path& shown);

/// Removes the entry `name` of the open folder. It is first unlinked as
/// whatever it is; only a folder is opened, without following a link, so an
/// entry that is a link at either moment is never gone through.
std::optional<std::string> removeEntry(int folder, const std::string& name, const fs::path& shown) {
  if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return std::nullopt;
  const int unlinkError = errno;
  if (!isFolderRefusal(unlinkError)) return failureText(shown, unlinkError);
  FileDescriptor child(::openat(folder, name.c_str(), kFolderFlags));
  if (child.get() < 0) {
    // No folder after all (EPERM for a file that may not be removed).
    return failureText(shown, errno == ENOTDIR || errno == ELOOP ? unlinkError : errno);
  }
  if (auto failure = removeContents(child.get(), shown)) return failure;
  child.reset();
  if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    return failureText(shown, errno);
  }
  return std::nullopt;
}

std::optional<std::string> removeContents(int folder, const fs::path& shown) {
  std::vector<std::string> names;
  if (auto failure = listNames(folder, shown, names)) return failure;
  for (const std::string& name : names) {
    if (auto failure = removeEntry(folder, name, shown / name)) return failure;
  }
  return std::nullopt;
}

[[noreturn]] void refuseNotOwnFolder(const fs::path& path) {
  struct stat status;
  const bool link = ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  throw IoError(ownFolderRefusal(pathToText(path), link));
}

/// The tool's own folder opened without following a link; none when nothing
/// is there.
FileDescriptor openOwnFolder(const fs::path& path) {
  FileDescriptor folder(::open(path.c_str(), kFolderFlags));
  if (folder.get() >= 0) return folder;
  const int error = errno;
  if (error == ENOENT) return folder;
  if (error == ELOOP || error == ENOTDIR) refuseNotOwnFolder(path);
  throwIoError(pathToText(path), "open", error);
}

/// Removes the entry when it is a temporary file whose lock is free. The
/// lock is held through the removal, and the name must still lead to the
/// file locked (a writer may have renamed it into place meanwhile).
void removeIfStale(int folder, const char* name) {
  FileDescriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened;
  if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    (void)::unlinkat(folder, name, 0);
  }
}

void removeStaleIn(int folder, TemporarySearch search) {
  std::vector<std::string> names;
  if (listNames(folder, {}, names)) return;
  for (const std::string& name : names) {
    if (isTemporaryFileName(name)) {
      removeIfStale(folder, name.c_str());
    } else if (search == TemporarySearch::Tree) {
      FileDescriptor child(::openat(folder, name.c_str(), kFolderFlags));
      if (child.get() >= 0) removeStaleIn(child.get(), search);
    }
  }
}

}  // namespace

std::optional<std::string> removeTree(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) return std::nullopt;
  const int unlinkError = errno;
  if (!isFolderRefusal(unlinkError)) return failureText(path, unlinkError);
  FileDescriptor folder(::open(path.c_str(), kFolderFlags));
  if (folder.get() < 0) {
    return failureText(path, errno == ENOTDIR || errno == ELOOP ? unlinkError : errno);
  }
  if (auto failure = removeContents(folder.get(), path)) return failure;
  folder.reset();
  if (::rmdir(path.c_str()) != 0) return failureText(path, errno);
  return std::nullopt;
}

std::optional<RemovalFailure> removeTreeFailure(const fs::path& path) {
  std::optional<std::string> text = removeTree(path);
  if (!text) return std::nullopt;
  return RemovalFailure{std::move(*text), lastRemovalError};
}

bool isOwnFolder(const fs::path& path) { return openOwnFolder(path).get() >= 0; }

void createOwnFolder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  if (error != EEXIST) throwIoError(pathToText(path), "mkdir", error);
  if (!isOwnFolder(path)) throwIoError(pathToText(path), "mkdir", error);
}

void emptyOwnFolder(const fs::path& folder) {
  const FileDescriptor opened = openOwnFolder(folder);
  if (opened.get() < 0) return;
  if (auto failure = removeContents(opened.get(), folder)) throw IoError(*failure);
}

void emptyOwnFolder(const OwnFolder& folder) {
  if (auto failure = removeContents(folder.fd(), folder.path())) throw IoError(*failure);
}

void removeStaleTemporaryFiles(const fs::path& folder, TemporarySearch search) {
  FileDescriptor opened(::open(folder.c_str(), kFolderFlags));
  if (opened.get() >= 0) removeStaleIn(opened.get(), search);
}

}  // namespace velmo::util
