/*
 * Parks a problem folder under .velmo/archiving while it is copied elsewhere, so that a killed
 * process leaves enough on disk to tell what remains to be done. moveAside makes a fresh folder,
 * records the identifier and renames the problem in; finish or putBack then ends the stay.
 * Settling works from the entries alone: a folder with the `copied` mark is removed, one without
 * it is undone. The order in which those entries appear and vanish is therefore part of the design
 * and must be kept.
 */
#include "velmo/config/interrupted_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "velmo/config/problem_identifier.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

constexpr const char* kArea = "archiving";
constexpr const char* kProblem = "problem";
constexpr const char* kIdentifier = "from";
constexpr const char* kCopied = "copied";

// Tests the entry itself and not a link's target, so a dangling link counts as present. Any
// failure of fstatat reads as absent.
bool hasEntry(const util::OwnFolder& folder, const char* name) {
  struct stat status;
  return ::fstatat(folder.fd(), name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void warn(const std::string& line) { std::fputs((line + "\n").c_str(), stderr); }

/// Settles one aside folder.
void settle(const fs::path& root, const util::OwnFolder& area, const std::string& name) {
  const util::OwnFolder aside = area.child(name, util::MissingFolder::Fail);
  const fs::path problem = aside.path() / kProblem;
  // Nothing needs to go back in two cases: no problem is inside, because the kill came before the
  // rename or after the problem's removal, or the mark says the copy is complete.
  if (!hasEntry(aside, kProblem) || hasEntry(aside, kCopied)) {
    // The problem first: its records stay until it is gone.
    if (!hasEntry(aside, kProblem) || !util::removeTree(problem)) {
      (void)util::removeTree(aside.path());
    }
    return;
  }
  // Stays empty when the record can't be read; namesFolderInRoot refuses an empty name, so that
  // case ends in the same warning as a bad identifier.
  std::string problemId;
  try {
    problemId = util::readFileBytes(aside.path() / kIdentifier);
  } catch (const std::exception&) {
  }
  // The name goes back where it came from: one folder directly in the root,
  // as an existing problem may be named.
  const bool restorable = namesFolderInRoot(problemId) && !existingProblemRefusal(root, problemId);
  if (!restorable) {
    warn("Warning: an interrupted archive left a problem in " + util::pathToText(problem) +
         "; it names no problem folder, so it stays there");
    return;
  }
  const fs::path back = root / problemId;
  // A plain rename could replace an empty folder made under this name in the meantime.
  if (!util::renameWithoutReplacing(problem, back)) {
    warn("Warning: an interrupted archive left problem " + util::nameToText(problemId) + " in " +
         util::pathToText(problem) + "; " + util::pathToText(back) +
         " is taken, so it stays there");
    return;
  }
  warn("Problem " + util::nameToText(problemId) +
       ", which an interrupted archive had moved aside, is back in its folder");
  (void)util::removeTree(aside.path());
}

}  // namespace

std::string ProblemAside::finish(int& error) const {
  error = 0;
  // Once marked, the problem is in the archive whole: a kill during the
  // removal below leaves the rest for the next settling to remove.
  util::writeTextFile(util::OwnFolder(folder_.parent_path(), folder_.filename()), kCopied, "");
  // The problem first: the records say what it is until it is gone.
  if (auto failure = util::removeTreeFailure(problem_)) {
    // The early return keeps the aside folder and its mark, so a later settling goes on removing
    // and does not put back a half-removed problem.
    error = failure->error;
    return failure->text;
  }
  if (auto failure = util::removeTreeFailure(folder_)) {
    error = failure->error;
    return failure->text;
  }
  util::syncDirectory(folder_.parent_path());
  return {};
}

void ProblemAside::putBack(const fs::path& source) const noexcept {
  try {
    // If the source is taken, the folder stays with its problem and no mark, which settling treats
    // as an unfinished copy.
    if (util::renameWithoutReplacing(problem_, source)) (void)util::removeTree(folder_);
  } catch (const std::exception&) {
    // The next settling tries again.
  }
}

bool moveAside(const fs::path& root, std::string_view problemId, ProblemAside& aside) {
  const util::OwnFolder area =
      util::OwnFolder(root, ".velmo", util::MissingFolder::Fail).child(kArea);
  static std::atomic<unsigned> counter{0};
  std::string name;
  // The process id separates running processes and the counter separates moves within one. A
  // killed process with the same id may have left its folder behind: if 4711.0 exists, mkdirat
  // gives EEXIST and the next round tries 4711.1.
  for (;;) {
    name = std::to_string(::getpid()) + "." + std::to_string(counter++);
    if (::mkdirat(area.fd(), name.c_str(), 0777) == 0) break;
    if (errno != EEXIST && errno != EINTR) {
      util::throwIoError(util::pathToText(area.path() / name), "mkdir", errno);
    }
  }
  const util::OwnFolder folder = area.child(name, util::MissingFolder::Fail);
  // Must come before the move: a kill in between leaves a folder without a problem, which settling
  // just removes, whereas the reverse order could leave a problem whose name nobody recorded.
  util::writeTextFile(folder, kIdentifier, problemId);
  // Both paths are set before the outcome is known, so `aside` is of use only after a return of
  // true; otherwise it names a folder already given up.
  aside.folder_ = folder.path();
  aside.problem_ = folder.path() / kProblem;
  const fs::path source = root / fs::path(std::string(problemId));
  util::MoveOutcome outcome = util::MoveOutcome::Taken;
  try {
    outcome = util::moveWithoutReplacing(source, aside.problem_);
  } catch (...) {
    (void)util::removeTree(aside.folder_);
    throw;
  }
  if (outcome == util::MoveOutcome::Moved) {
    util::syncDirectory(source.parent_path());
    return true;
  }
  (void)util::removeTree(aside.folder_);
  // The target lies in a folder made a moment ago, so an entry already there is an error and not a
  // reason to fall back on another way of archiving.
  if (outcome == util::MoveOutcome::Taken) {
    util::throwIoError(util::pathToText(aside.problem_), "rename", EEXIST);
  }
  return false;
}

// The process id in a folder's name is not checked against running processes. Without the
// workspace lock, this could take back a problem that a live archive is still copying.
void settleInterruptedArchives(const fs::path& root) noexcept {
  try {
    const std::optional<util::OwnFolder> area =
        util::OwnFolder::ifPresent(root, fs::path(".velmo") / kArea);
    if (!area) return;
    for (const std::string& name : area->entryNames()) {
      // Caught per entry, so one folder that can't be settled does not keep the others from being
      // tried.
      try {
        settle(root, *area, name);
      } catch (const std::exception&) {
        // Left for a later settling.
      }
    }
  } catch (const std::exception&) {
  }
}

}  // namespace velmo::config
