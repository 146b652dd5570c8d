#include "velmo/commands/problem_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "velmo/config/interrupted_archive.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/console.h"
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

/// A deletion refused for lack of permission (EACCES) ends quietly but for
/// one line: the archive holds the whole copy, and what could not be deleted
/// stays in place. Other failures (an immutable file among them) are the
/// caller's to report.
std::string reportedDeletionFailure(std::string text, int error) {
  if (error != EACCES) return text;
  util::putTextLn("permission denied");
  return {};
}

/// Across file systems: the problem is first moved aside on its own file
/// system by one rename, then copied from there and the aside folder
/// removed, so that a kill leaves it whole in one place (aside, where the
/// next command that takes the lock gives it back, or in the archive). False
/// when it cannot be moved aside: nothing has happened then.
bool archiveThroughAside(const fs::path& root, std::string_view problemId, ArchiveMove& move) {
  config::ProblemAside aside;
  if (!config::moveAside(root, problemId, aside)) return false;
  try {
    util::createDirectories(move.destination);
    copyContents(aside.problem(), move.destination);
  } catch (...) {
    aside.putBack(root / fs::path(std::string(problemId)));
    throw;
  }
  int error = 0;
  std::string failure = aside.finish(error);
  if (!failure.empty()) move.deleteFailure = reportedDeletionFailure(std::move(failure), error);
  return true;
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
  if (auto failure = util::removeTreeFailure(source)) {
    return reportedDeletionFailure(failure->text, failure->error);
  }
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
        if (archiveThroughAside(root, problemId, move)) return move;
        break;
      case util::MoveOutcome::PermissionDenied:
        // A folder without write permission cannot be renamed; it is copied
        // and its deletion refused, as for any folder it may not empty.
        break;
    }
  }
  move.deleteFailure = copyThenDelete(source, move.destination);
  return move;
}

}  // namespace velmo::commands
