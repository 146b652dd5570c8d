/*
 * Turns a command-line argument into an existing problem folder below the workspace root. The
 * identifier is first checked as text, then its folder is probed for problem.ini, and only then
 * are root and folder resolved through symbolic links and compared. The path given back is the
 * unresolved one.
 */
#include "velmo/commands/problem_argument.h"

#include <algorithm>
#include <system_error>

#include "velmo/util/fs_helpers.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";

bool hasDotComponent(std::string_view id) {
  // The bound is <= so that a trailing separator still yields a last, empty component. "a/.."
  // gives "a" at 0, then ".." at 2, and returns true.
  for (std::size_t start = 0; start <= id.size();) {
    std::size_t end = std::min(id.find_first_of(kSeparators, start), id.size());
    std::string_view component = id.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string trimSeparators(std::string_view argument) {
  std::size_t end = argument.find_last_not_of(kSeparators);
  if (end == std::string_view::npos) return "";
  std::size_t start = argument.find_first_not_of(kSeparators);
  return std::string(argument.substr(start, end + 1 - start));
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
  // Whole components are compared, so /w/ab does not count as lying below /w/a, as a plain text
  // prefix would.
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first ==
         outer.end();
}

std::optional<fs::path> findProblemDirectory(const fs::path& root, std::string_view problemId) {
  if (problemId.empty() || hasDotComponent(problemId) ||
      problemId.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const fs::path directory = root / fs::path(std::string(problemId));
  if (!util::isFile(directory / "problem.ini")) return std::nullopt;

  std::error_code error;
  const fs::path realRoot = fs::canonical(root, error);
  if (error) return std::nullopt;
  const fs::path realDirectory = fs::canonical(directory, error);
  if (error || realDirectory == realRoot || !isWithin(realDirectory, realRoot)) {
    return std::nullopt;
  }
  return directory;
}

}  // namespace velmo::commands
