#include "velmo/commands/problem_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "velmo/util/atomic_file.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

/// Copies every regular file, link and directory of the source folder into
/// the destination, links as links (never followed: the archive keeps the
/// problem as it was); other kinds of entries (sockets, pipes) hold no data
/// to keep.
void copyContents(const fs::path& source, const fs::path& destination) {
  std::vector<fs::path> entries = util::listDirectory(source);
  std::vector<fs::path> directories;
  for (const fs::path& entry : entries) {
    // A temporary file is no part of the problem: a live one is its writer's.
    if (util::isTemporaryFileName(entry.filename().native())) continue;
    struct stat status;
    if (::lstat(entry.c_str(), &status) != 0) continue;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) util::copyFileToDir(entry, destination);
    if (S_ISDIR(status.st_mode)) directories.push_back(entry);
  }
  for (const fs::path& entry : directories) util::copyTree(entry, destination);
}

}  // namespace

fs::path archiveDateFolder(const fs::path& root, std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[64];
  std::size_t length = std::strftime(date, sizeof date, "%F", &local);
  return root / "velmo_archive" / std::string(date, length);
}

std::string nameSuffix(std::int64_t index) {
  if (index == 0) return {};
  std::string suffix = "~";
  suffix += std::to_string(index);
  return suffix;
}

fs::path appendNumberIfExists(const fs::path& folder, std::string_view name) {
  for (std::int64_t index = 0;; ++index) {
    fs::path candidate = folder / fs::path(std::string(name) + nameSuffix(index));
    if (!util::isDirectory(candidate)) return candidate;
    if (index == std::numeric_limits<std::int64_t>::max()) break;
  }
  throw std::logic_error("appendNumberIfExists: impossible happened");
}

std::string copyThenDelete(const fs::path& source, const fs::path& destination) {
  util::createDirectories(destination);
  copyContents(source, destination);
  if (auto failure = util::removeTree(source)) return std::move(*failure);
  return {};
}

ArchiveMove moveProblemToArchive(const fs::path& root, std::string_view problemId,
                                 std::time_t now) {
  const fs::path source = root / fs::path(std::string(problemId));
  ArchiveMove move{appendNumberIfExists(archiveDateFolder(root, now), problemId), {}};

  // Archiving the archive folder (or a folder above the date folder) into
  // itself would delete the copy together with the original.
  std::error_code error;
  const fs::path realSource = fs::canonical(source, error);
  if (!error && util::isWithin(fs::weakly_canonical(move.destination, error), realSource)) {
    throw util::IoError(util::pathToText(source) + ": can't archive a folder into itself");
  }

  // What killed writers left goes first; it would move with the folder.
  util::removeStaleTemporaryFiles(source, util::TemporarySearch::Tree);
  // One rename moves the folder whole: a kill leaves it in one place or the
  // other, never half deleted. A problem folder that is a link is archived
  // as what it leads to (a moved link would keep none of it) and the link
  // removed, as across file systems, where no rename reaches.
  struct stat status;
  if (::lstat(source.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
    util::createDirectories(move.destination.parent_path());
    switch (util::moveWithoutReplacing(source, move.destination)) {
      case util::MoveOutcome::Moved:
        util::syncDirectory(source.parent_path());
        return move;
      case util::MoveOutcome::Taken:
        util::throwIoError(util::pathToText(move.destination), "rename", EEXIST);
      case util::MoveOutcome::OtherFileSystem:
        break;
    }
  }
  move.deleteFailure = copyThenDelete(source, move.destination);
  return move;
}

}  // namespace velmo::commands
