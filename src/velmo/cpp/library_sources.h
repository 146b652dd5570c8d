// The user's library sources: every .cpp file below <root>/cpplib, listed in
// the order the submission builder concatenates them.
#pragma once

#include <filesystem>
#include <vector>

namespace velmo::cpp {

/// Whether the file name's last extension is exactly "cpp". Leading dots
/// belong to the base name, so ".cpp" has no extension; the case must match.
bool hasCppExtension(const std::filesystem::path& path);

/// Every non-directory below the directory (symbolic links followed), at any
/// depth: a folder's own files in enumeration order, then the walks of its
/// subfolders, depth first in enumeration order. Names beginning with "."
/// take part; entries whose status cannot be read are skipped. A folder
/// reached again through a link back to one of its ancestors is not walked a
/// second time. Throws util::IoError when a directory cannot be listed.
std::vector<std::filesystem::path> listFilesRecursively(const std::filesystem::path& directory);

/// The .cpp files of listFilesRecursively(<root>/cpplib); empty, silently,
/// when <root>/cpplib is not a directory (links followed). A .cpp entry that
/// is not a regular file (a named pipe, a device) stops the command
/// (CommandError "Library source <path> is not a regular file").
std::vector<std::filesystem::path> collectLibrarySources(const std::filesystem::path& root);

}  // namespace velmo::cpp
