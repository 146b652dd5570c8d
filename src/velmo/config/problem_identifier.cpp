#include "velmo/config/problem_identifier.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "velmo/types/unicode.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";

constexpr std::string_view kArchiveFolder = "velmo_archive";

// What velmo keeps at the workspace root: a problem folder of one of these
// names would be taken for (or take the place of) the tool's own.
constexpr std::string_view kRootEntries[] = {
    "submission.cpp", "submission.cs", "velmo.ini",    "velmo.workspace", "cpplib",
    "include",        "templates",     kArchiveFolder, ".velmo",          ".velmo.init",
};

// The longest name made from an identifier in its folder is <id>_test.cpp
// (beside <id>.cpp, <id>.cs, <id>_test.cs and <id>.project), written through a
// temporary name that is longer still; all must fit in one file name.
constexpr std::string_view kLongestOwnSuffix = "_test.cpp";
constexpr std::size_t kMaxIdBytes =
    NAME_MAX - kLongestOwnSuffix.size() - util::kTemporaryNameExtraBytes;

// C0 controls, DEL and the C1 controls, among them U+009B, which a terminal
// reads as the start of a control sequence.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that show as nothing: the soft hyphen, the Arabic letter mark,
// the zero-width space and joiners, the left-to-right and right-to-left marks
// and the byte-order mark. A name holding one looks like another name.
bool isInvisible(char32_t c) {
  return c == 0xAD || c == 0x61C || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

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

// No control character, no layout control, nothing invisible and no white
// space at either end: the name shown is the name stored.
bool isCleanText(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid &&
        (isControl(c.codePoint) || isLayoutControl(c.codePoint) || isInvisible(c.codePoint))) {
      return false;
    }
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

// The root entry that the identifier names, letter case aside (a folder that
// ignores case holds one entry for both).
std::optional<std::string_view> rootEntryNamed(std::string_view problemId) {
  const std::string lower = types::toLowerSimple(problemId);
  for (std::string_view entry : kRootEntries) {
    if (lower == entry) return entry;
  }
  return std::nullopt;
}

// Not hidden (and none of the tool's own dot names), not read as an option by
// the commands that take a name.
bool hasPlainStart(std::string_view name) {
  return !name.starts_with('.') && !name.starts_with('-');
}

}  // namespace

std::size_t maxProblemIdBytes() { return kMaxIdBytes; }

bool isProblemIdFromStateFile(std::string_view problemId) {
  return !problemId.empty() && problemId.size() <= kMaxIdBytes && hasPlainStart(problemId) &&
         problemId.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
         !types::findInvalidUtf8(problemId) && isCleanText(problemId) && !rootEntryNamed(problemId);
}

bool isReservedProblemId(std::string_view problemId) {
  return problemId == "main" || problemId == "submission" || rootEntryNamed(problemId);
}

std::string reservedProblemIdMessage(std::string_view problemId) {
  const std::string id(problemId);
  const std::optional<std::string_view> entry = rootEntryNamed(problemId);
  if (!entry) return "Problem ID " + id + " is reserved: velmo writes its own " + id + ".cpp";
  const std::string name(*entry);
  if (name == kArchiveFolder) {
    return "Problem ID " + id + " is reserved: velmo keeps archived problems in " + name;
  }
  if (name.starts_with("submission.")) {
    return "Problem ID " + id + " is reserved: velmo writes its own " + name;
  }
  return "Problem ID " + id + " is reserved: velmo keeps its own " + name +
         " in the workspace root";
}

bool isProblemIdFromPage(std::string_view problemId) {
  return isProblemIdFromStateFile(problemId) && !isReservedProblemId(problemId) &&
         problemId.find_first_of("\\%") == std::string_view::npos;
}

bool isProblemIdFromRequest(std::string_view problemId) { return isProblemIdFromPage(problemId); }

bool isNewProblemIdFromCommandLine(std::string_view text) {
  if (text.empty() || text.size() > kMaxIdBytes || !hasPlainStart(text) ||
      isReservedProblemId(text)) {
    return false;
  }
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
  // A name that is not UTF-8 could not be stored in the workspace state; one
  // in a folder of the tool's own, or hidden, is no problem of the user's.
  if (problemId.empty() || hasDotComponent(problemId) || !hasPlainStart(problemId) ||
      problemId.find('\0') != std::string_view::npos || types::findInvalidUtf8(problemId) ||
      !isCleanText(problemId) ||
      rootEntryNamed(problemId.substr(0, problemId.find_first_of(kSeparators)))) {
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

std::optional<std::string> findProblemToCheckOut(const fs::path& root, std::string_view argument) {
  std::string problemId = trimProblemIdFromCommandLine(argument);
  if (!isProblemIdFromStateFile(problemId) || !findProblemFromCommandLine(root, problemId)) {
    return std::nullopt;
  }
  return problemId;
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
