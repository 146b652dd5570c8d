#include "velmo/commands/problem_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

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

  util::createDirectories(move.destination);
  copyContents(source, move.destination);
  if (auto failure = util::removeTree(source)) move.deleteFailure = std::move(*failure);
  return move;
}

}  // namespace velmo::commands
