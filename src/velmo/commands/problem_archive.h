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

/// Copies the whole folder <root>/<id> (files with their permission bits,
/// every subfolder, hidden entries included) to the first free name in the
/// date folder of `now`, creating the folders it needs, and only then deletes
/// the original; a deletion stops at its first failure. Symbolic links are
/// followed for the copy and removed, never followed, by the deletion. A
/// failure of the copy is an IoError and leaves the original untouched.
ArchiveMove moveProblemToArchive(const std::filesystem::path& root, std::string_view problemId,
                                 std::time_t now);

}  // namespace velmo::commands
