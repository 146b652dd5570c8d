#include "velmo/config/problem_identifier.h"

#include <algorithm>
#include <system_error>

#include "velmo/types/unicode.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";

constexpr std::string_view kArchiveFolder = "velmo_archive";

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The embeddings, overrides and isolates, which reorder the text around them,
// and the line and paragraph separators, which break it: a name holding one
// shows as another name.
bool isLayoutControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

bool hasDotComponent(std::string_view id) {
  for (std::size_t start = 0; start <= id.size();) {
    std::size_t end = std::min(id.find_first_of(kSeparators, start), id.size());
    std::string_view component = id.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// No control character, no layout control and no white space at either end.
bool isCleanText(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid && (isControl(c.codePoint) || isLayoutControl(c.codePoint))) return false;
    const bool atEnd = pos == 0 || pos + c.length == text.size();
    if (atEnd && c.valid && types::isWhiteSpace(c.codePoint)) return false;
    pos += c.length;
  }
  return true;
}

// A sample test's file: "case", a number without sign or leading zero, and
// the extension.
bool isSampleTestName(std::string_view name) {
  constexpr std::string_view kPrefix = "case";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  std::string_view number;
  if (name.ends_with(".in")) {
    number = name.substr(0, name.size() - 3);
  } else if (name.ends_with(".out")) {
    number = name.substr(0, name.size() - 4);
  } else {
    return false;
  }
  return !number.empty() && number.front() != '0' &&
         number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool isProblemIdFromStateFile(std::string_view problemId) {
  return !problemId.empty() && problemId != "." && problemId != ".." &&
         problemId.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
         !types::findInvalidUtf8(problemId);
}

bool isReservedProblemId(std::string_view problemId) {
  return problemId == "main" || problemId == "submission" || problemId == kArchiveFolder;
}

std::string reservedProblemIdMessage(std::string_view problemId) {
  const std::string id(problemId);
  if (problemId == kArchiveFolder) {
    return "Problem ID " + id + " is reserved: velmo keeps archived problems in " + id;
  }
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

bool isProblemFolderEntry(std::string_view name, std::string_view problemId) {
  // On a file system that ignores letter case, Main.cpp is main.cpp.
  const std::string lower = types::toLowerSimple(name);
  const std::string id(problemId);
  const std::string entries[] = {
      id + ".cpp",      id + ".cs",      id + "_test.cpp",
      id + "_test.cs",  "main.cpp",      "main.cs",
      "submission.cpp", "submission.cs", "topcoder_serialize.h",
      "problem.ini",    ".velmoproblem", id + ".project",
      "Release",        "Debug",         ".velmo-incomplete",
  };
  for (const std::string& entry : entries) {
    if (lower == types::toLowerSimple(entry)) return true;
  }
  return isSampleTestName(lower);
}

bool isFileNameFromPage(std::string_view fileName, std::string_view problemId) {
  return !fileName.empty() && fileName != "." && fileName != "stdin" && fileName != "stdout" &&
         fileName.find_first_of("/\\,") == std::string_view::npos &&
         fileName.find("..") == std::string_view::npos && isCleanText(fileName) &&
         !isProblemFolderEntry(fileName, problemId);
}

bool isFileNameFromRequest(std::string_view fileName, std::string_view problemId) {
  return isFileNameFromPage(fileName, problemId);
}

}  // namespace velmo::config
