// File-system tests over lists of paths, and copies of files and directory
// trees. Plain I/O: failures throw IoError, never a command error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace velmo::util {

/// Whether the path exists (symbolic links followed) and is not a directory.
/// A path that cannot be examined is not a file.
bool isFile(const std::filesystem::path& path);

/// Whether the path exists (symbolic links followed) and is a directory.
/// A path that cannot be examined is not a directory.
bool isDirectory(const std::filesystem::path& path);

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

/// Opens the source first (a missing source leaves the target alone), then
/// creates the target or truncates it, copies every byte unchanged and applies
/// the source's permission bits without set-user-ID and set-group-ID (a failure
/// to copy the bits is ignored). Only a regular file is copied (a named pipe is
/// refused without waiting for a writer), and a copy onto the
/// source itself (the same path, a hard link, a link to it) is refused before
/// anything is truncated. Throws IoError.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& target);

/// copyFile to <directory>/<whole file name of source>.
void copyFileToDir(const std::filesystem::path& source, const std::filesystem::path& directory);

/// Copies the directory with everything below it to <parent>/<whole name of
/// source>, merging into a directory that is already there: files of a
/// directory first (through copyFileToDir), then its subdirectories, depth
/// first. Links are followed; a directory reached again through a link cycle,
/// or the target tree itself, is not copied again; entries that are neither
/// regular files nor directories are skipped. Throws IoError at the first
/// failure and keeps what was copied before it.
void copyTree(const std::filesystem::path& source, const std::filesystem::path& parent);

}  // namespace velmo::util
