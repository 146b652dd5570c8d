/*
 * Opens the tool's own folders and turns each outcome of openOwnFolder and openOwnLevel into an
 * OwnFolder or an IoError. A path is split in two: a base, opened with links followed, and an
 * inside part, opened level by level without following any. The resulting object owns the
 * descriptor, which child and entryNames work through; its path serves messages and the paths of
 * children.
 */
#include "velmo/util/own_folder.h"

#include <dirent.h>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

// The unfinished .velmo of an init counts as .velmo.
bool isOwnLevelName(const fs::path& level) {
  return level == ".velmo" || level == ".velmoproblem" || level == ".velmo.init";
}

FileDescriptor openOrThrow(const fs::path& base, const std::string& inside, MissingFolder missing) {
  // The base is the user's part of the path, made as any folder is.
  std::error_code ignored;
  // A failure here is dropped because opening the base next fails as well and reports the path
  // with its own errno.
  if (missing == MissingFolder::Create) fs::create_directories(base, ignored);
  OwnFolderOpening opening = openOwnFolder(pathToText(base), inside, missing);
  if (opening.fd >= 0) return FileDescriptor(opening.fd);
  // Tested before the plain failure, since a refusal fills in failure too (ELOOP or ENOTDIR).
  if (opening.refused) throw IoError(ownFolderRefusal(opening.shown, opening.refusedLink));
  throwIoError(opening.shown, opening.failure.operation, opening.failure.error);
}

}  // namespace

OwnFolder::OwnFolder(const fs::path& base, const fs::path& inside, MissingFolder missing)
    : fd_(openOrThrow(base, inside.generic_string(), missing)),
      path_(inside.empty() ? base : base / inside) {}

OwnFolder OwnFolder::below(const fs::path& root, const fs::path& path, MissingFolder missing) {
  const fs::path relative = path.lexically_relative(root);
  fs::path base = root;
  fs::path inside;
  bool own = false;
  for (const fs::path& level : relative) {
    // Once set, own stays set, so every later level goes inside: root /ws and path /ws/a/.velmo/b
    // give base /ws/a and inside .velmo/b.
    own = own || isOwnLevelName(level);
    (own ? inside : base) /= level;
  }
  if (!own) return OwnFolder(base, {}, missing);
  return OwnFolder(base, inside, missing);
}

std::optional<OwnFolder> OwnFolder::ifPresent(const fs::path& base, const fs::path& inside) {
  OwnFolderOpening opening =
      openOwnFolder(pathToText(base), inside.generic_string(), MissingFolder::Fail);
  if (opening.fd >= 0) return OwnFolder(FileDescriptor(opening.fd), base / inside);
  if (opening.refused) throw IoError(ownFolderRefusal(opening.shown, opening.refusedLink));
  // A missing base ends here too, not only a missing level inside it.
  if (opening.failure.error == ENOENT) return std::nullopt;
  throwIoError(opening.shown, opening.failure.operation, opening.failure.error);
}

OwnFolder OwnFolder::child(std::string_view name, MissingFolder missing) const {
  const std::string level(name);
  const fs::path shown = path_ / level;
  OwnFolderOpening opening = openOwnLevel(fd_.get(), level, missing);
  if (opening.fd >= 0) return OwnFolder(FileDescriptor(opening.fd), shown);
  // openOwnLevel leaves its shown empty, so the path comes from this folder's own.
  if (opening.refused) throw IoError(ownFolderRefusal(pathToText(shown), opening.refusedLink));
  throwIoError(pathToText(shown), opening.failure.operation, opening.failure.error);
}

std::vector<std::string> OwnFolder::entryNames() const {
  std::vector<std::string> names;
  // A descriptor of its own, so that the folder's stays open for what follows.
  const int listing = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (listing < 0) throwIoError(pathToText(path_), "list directory", errno);
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    // Saved first, as close may overwrite errno; a failed fdopendir leaves the duplicate ours to
    // close.
    const int error = errno;
    ::close(listing);
    throwIoError(pathToText(path_), "list directory", error);
  }
  // Read from the start: the duplicate shares the folder's reading offset.
  ::rewinddir(directory);
  errno = 0;
  while (const struct dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    // readdir returns null both at the end and on failure, and only errno tells them apart, so
    // whatever storing the name left there is cleared.
    errno = 0;
  }
  const int error = errno;
  ::closedir(directory);
  if (error != 0) throwIoError(pathToText(path_), "list directory", error);
  return names;
}

bool isInOwnFolder(const fs::path& root, const fs::path& path) {
  for (const fs::path& level : path.lexically_relative(root)) {
    if (isOwnLevelName(level)) return true;
  }
  return false;
}

}  // namespace velmo::util
