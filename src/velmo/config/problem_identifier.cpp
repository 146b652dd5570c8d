#include "velmo/config/problem_identifier.h"

#include <algorithm>
#include <system_error>

#include "velmo/types/unicode.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

bool hasDotComponent(std::string_view id) {
  for (std::size_t start = 0; start <= id.size();) {
    std::size_t end = std::min(id.find_first_of(kSeparators, start), id.size());
    std::string_view component = id.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// No control character and no white space at either end.
bool isCleanText(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid && isControl(c.codePoint)) return false;
    const bool atEnd = pos == 0 || pos + c.length == text.size();
    if (atEnd && c.valid && types::isWhiteSpace(c.codePoint)) return false;
    pos += c.length;
  }
  return true;
}

}  // namespace

bool isProblemIdFromStateFile(std::string_view problemId) {
  return !problemId.empty() && problemId != "." && problemId != ".." &&
         problemId.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
         !types::findInvalidUtf8(problemId);
}

bool isReservedProblemId(std::string_view problemId) {
  return problemId == "main" || problemId == "submission";
}

std::string reservedProblemIdMessage(std::string_view problemId) {
  const std::string id(problemId);
  return "Problem ID " + id + " is reserved: velmo writes its own " + id + ".cpp";
}

bool isProblemIdFromPage(std::string_view problemId) {
  return isProblemIdFromStateFile(problemId) && !isReservedProblemId(problemId) &&
         problemId.find_first_of("\\%") == std::string_view::npos && isCleanText(problemId);
}

bool isProblemIdFromRequest(std::string_view problemId) { return isProblemIdFromPage(problemId); }

bool isNewProblemIdFromCommandLine(std::string_view text) {
  if (text.empty() || isReservedProblemId(text)) return false;
  for (char c : text) {
    bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    if (!valid) return false;
  }
  return true;
}

std::string trimProblemIdFromCommandLine(std::string_view argument) {
  std::size_t end = argument.find_last_not_of(kSeparators);
  if (end == std::string_view::npos) return "";
  std::size_t start = argument.find_first_not_of(kSeparators);
  return std::string(argument.substr(start, end + 1 - start));
}

std::optional<fs::path> findProblemFromCommandLine(const fs::path& root,
                                                   std::string_view problemId) {
  // A name that is not UTF-8 could not be stored in the workspace state.
  if (problemId.empty() || hasDotComponent(problemId) ||
      problemId.find('\0') != std::string_view::npos || types::findInvalidUtf8(problemId)) {
    return std::nullopt;
  }
  const fs::path directory = root / fs::path(std::string(problemId));
  if (!util::isFile(directory / "problem.ini")) return std::nullopt;

  std::error_code error;
  const fs::path realRoot = fs::canonical(root, error);
  if (error) return std::nullopt;
  const fs::path realDirectory = fs::canonical(directory, error);
  if (error || realDirectory == realRoot || !util::isWithin(realDirectory, realRoot)) {
    return std::nullopt;
  }
  return directory;
}

bool isFileNameFromPage(std::string_view fileName) {
  return !fileName.empty() && fileName != "." &&
         fileName.find_first_of("/\\,") == std::string_view::npos &&
         fileName.find("..") == std::string_view::npos && isCleanText(fileName);
}

bool isFileNameFromRequest(std::string_view fileName) { return isFileNameFromPage(fileName); }

}  // namespace velmo::config
