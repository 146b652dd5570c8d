// Moving a problem folder into the dated archive folder
// <root>/velmo_archive/<local date>/ under a name that is still free.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo::commands {

/// <root>/velmo_archive/<the local date of `now`, "%F">.
std::filesystem::path archiveDateFolder(const std::filesystem::path& root, std::time_t now);

/// The index-th name suffix: "" first, then "~1", "~2", ...
std::string nameSuffix(std::int64_t index);

/// The first <folder>/<name><suffix> that is not an existing directory
/// (a file does not occupy a name). Creates nothing.
std::filesystem::path appendNumberIfExists(const std::filesystem::path& folder,
                                           std::string_view name);

struct ArchiveMove {
  std::filesystem::path destination;
  /// "<path>: <system text>" for the entry whose deletion failed; empty when
  /// the original folder is gone. The copy is complete either way.
  std::string deleteFailure;
};

/// Copies the folder's content to `destination` (created with its parents)
/// and only then deletes the original; a deletion stops at its first
/// failure. A deletion refused for lack of permission prints the line
/// "permission denied" and counts as done (what was not deleted stays next
/// to the whole copy); another failure gives its "<path>: <system text>"
/// (empty when the original is gone). Symbolic links are followed for the
/// copy of the folder itself and kept as links inside it; the deletion never
/// follows one. A failure of the copy is an IoError and leaves the original
/// untouched.
std::string copyThenDelete(const std::filesystem::path& source,
                           const std::filesystem::path& destination);

/// Moves the whole folder <root>/<id> (files with their permission bits,
/// every subfolder, hidden entries included) to the first free name in the
/// date folder of `now`, creating the folders it needs. On one file system
/// it is one rename, which never replaces what is at the destination (a file
/// there is an IoError and the original stays). Across file systems the
/// folder is first moved into .velmo/archiving/ by one rename (see
/// config/interrupted_archive.h), copied from there and removed, so that a
/// kill leaves it whole in one place; where that rename cannot be made
/// either, and for a folder whose rename is refused for lack of permission
/// or that is a symbolic link, it is copyThenDelete in place.
ArchiveMove moveProblemToArchive(const std::filesystem::path& root, std::string_view problemId,
                                 std::time_t now);

}  // namespace velmo::commands
