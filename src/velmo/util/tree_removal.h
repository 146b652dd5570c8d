// Every removal the tool makes of a folder's content: nothing is followed
// through a symbolic link, so a link, wherever it stands, is removed as a
// link and what it leads to is left alone; and a link (or a file) where a
// folder of the tool's own should be is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmo::util {

class OwnFolder;

/// Removes the path and, for a folder, everything below it, depth first.
/// Each folder is opened without following a link and emptied relative to
/// the opened folder, so an entry swapped for a link meanwhile is removed as
/// that link. Anything that is no folder (a link, a named pipe) is removed as
/// itself, never opened. Gives the first failure ("<path>: <the system's
/// text>") and leaves what was not removed yet in place.
std::optional<std::string> removeTree(const std::filesystem::path& path);

/// A failure of removeTree: its text and the system's error number.
struct RemovalFailure {
  std::string text;
  int error = 0;
};

/// removeTree, with the error number of its failure, for a caller that
/// treats some failures apart (a refused permission).
std::optional<RemovalFailure> removeTreeFailure(const std::filesystem::path& path);

/// Whether a folder of the tool's own is at `path`: true for a folder, false
/// when nothing is there. A symbolic link (even to a folder) or another kind
/// of file in its place throws IoError refusing it, by name, as the tool's
/// folder that it is not; the link's target is never looked at.
bool isOwnFolder(const std::filesystem::path& path);

/// Makes the tool's own folder at `path` (its parent must exist); a folder
/// already there is accepted, and a link or a file in its place is refused
/// as isOwnFolder refuses it. Throws IoError.
void createOwnFolder(const std::filesystem::path& path);

/// Removes everything inside the tool's own folder `folder` as removeTree
/// does, and keeps the folder. Nothing at `folder` is nothing to do; a link
/// or a file there is refused as isOwnFolder refuses it, before anything is
/// removed. Throws IoError at the first failure.
void emptyOwnFolder(const std::filesystem::path& folder);

/// Removes everything inside the open own folder as removeTree does, every
/// step relative to its descriptor, and keeps the folder. Throws IoError at
/// the first failure.
void emptyOwnFolder(const OwnFolder& folder);

/// How far removeStaleTemporaryFiles looks: the folder's own entries, or its
/// whole tree (links never followed).
enum class TemporarySearch { Folder, Tree };

/// Removes the temporary files (isTemporaryFileName) in the folder that no
/// running writer holds: a writer keeps its temporary file locked from its
/// creation to its rename or removal, so one whose lock is free was left by
/// a killed run. Only regular files are removed (a temporary link, which no
/// lock marks, stays). A folder that is missing or a link is left alone;
/// failures are ignored, the files then stay for a later cleanup.
void removeStaleTemporaryFiles(const std::filesystem::path& folder,
                               TemporarySearch search = TemporarySearch::Folder);

}  // namespace velmo::util
