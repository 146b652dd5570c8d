// File-system tests over lists of paths, and copies of files and directory
// trees. Plain I/O: failures throw IoError, never a command error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::util {

class OwnFolder;

/// Whether the path exists (symbolic links followed) and is not a directory.
/// A path that cannot be examined is not a file.
bool isFile(const std::filesystem::path& path);

/// Whether the path exists (symbolic links followed) and is a directory.
/// A path that cannot be examined is not a directory.
bool isDirectory(const std::filesystem::path& path);

/// Whether `inner` is `outer` itself or lies below it, comparing components
/// (both without "." or ".." components and without a trailing separator).
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

/// The entries of the directory, each as <directory>/<name> so that every
/// path keeps the directory's spelling, in the order the system lists them
/// ("." and ".." left out). Throws IoError "<directory>: list directory: ...".
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& directory);

/// isFile of each path, in list order.
std::vector<bool> mapIsFile(const std::vector<std::filesystem::path>& paths);

/// isDirectory of each path, in list order.
std::vector<bool> mapIsDirectory(const std::vector<std::filesystem::path>& paths);

/// The values whose flag is true, in order; stops at the end of the shorter list.
template <typename T>
std::vector<T> selectFlagged(const std::vector<T>& values, const std::vector<bool>& flags) {
  std::vector<T> selected;
  for (std::size_t i = 0; i < values.size() && i < flags.size(); ++i) {
    if (flags[i]) selected.push_back(values[i]);
  }
  return selected;
}

/// How a copy treats a symbolic link: never followed, it is copied as a link,
/// holding the same text (Kept), or, when the text is relative, leading where
/// the original led from wherever the copy lies (Anchored).
enum class LinkText { Kept, Anchored };

/// Copies a regular file or a symbolic link (see LinkText). A file's copy is
/// written whole through AtomicFile: every byte unchanged and the source's
/// permission bits without set-user-ID and set-group-ID. A missing source
/// leaves the target alone; a directory, a named pipe or a device is refused,
/// never opened for reading, and so is a copy onto the source itself (the
/// same path, a hard link, a link to it) and one onto a target that may not
/// be written (a read-only file). Throws IoError.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& target,
              LinkText links = LinkText::Kept);

/// copyFile onto the entry `name` of the tool's own folder: the entry itself
/// is replaced (see AtomicFile), a link there never followed.
void copyFile(const std::filesystem::path& source, const OwnFolder& folder, std::string_view name,
              LinkText links = LinkText::Kept);

/// copyFile to <directory>/<whole file name of source>.
void copyFileToDir(const std::filesystem::path& source, const std::filesystem::path& directory,
                   LinkText links = LinkText::Kept);

/// Copies the directory with everything below it to <parent>/<whole name of
/// source>, merging into a directory that is already there: files and links
/// of a directory first (through copyFileToDir, links kept as links), then its
/// subdirectories, depth first. No link is ever followed, so the copy holds
/// exactly the tree; the target tree itself is not copied again; entries that
/// are neither regular files, links nor directories are skipped, and so are
/// temporary files of unfinished writes (isTemporaryFileName). Throws
/// IoError at the first failure and keeps what was copied before it.
void copyTree(const std::filesystem::path& source, const std::filesystem::path& parent);

/// Creates the directory (its parent must exist); a directory already there,
/// or a link to one, is accepted. Throws IoError "<path>: mkdir: ...".
void createDirectory(const std::filesystem::path& path);

/// Creates the directory with every missing parent; existing ones are
/// accepted. Throws IoError "<path>: create directory: ...".
void createDirectories(const std::filesystem::path& path);

}  // namespace velmo::util
