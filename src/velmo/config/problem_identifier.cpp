#include "velmo/config/problem_identifier.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "velmo/config/context.h"
#include "velmo/config/ini_config.h"
#include "velmo/types/unicode.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/escaped_text.h"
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

// The line and paragraph separators break the text they stand in.
bool isLineSeparator(char32_t c) { return c == 0x2028 || c == 0x2029; }

bool hasDotComponent(std::string_view id) {
  for (std::size_t start = 0; start <= id.size();) {
    std::size_t end = std::min(id.find_first_of(kSeparators, start), id.size());
    std::string_view component = id.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// What in the text shows as something else, or as nothing, on a terminal:
// a control, a line separator, or what ICU counts as default-ignorable or a
// format character (joiners, fillers, variation selectors, bidirectional
// controls, tags); or white space at either end.
std::optional<std::string> textFault(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.valid) {
      if (isControl(c.codePoint)) return "it holds a control character";
      if (isLineSeparator(c.codePoint)) return "it holds a line separator";
      if (types::isIgnorableOrFormat(c.codePoint)) {
        return "it holds an invisible or formatting character";
      }
      const bool atEnd = pos == 0 || pos + c.length == text.size();
      if (atEnd && types::isWhiteSpace(c.codePoint)) return "it begins or ends with white space";
    }
    pos += c.length;
  }
  return std::nullopt;
}

bool isCleanText(std::string_view text) { return !textFault(text); }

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

// The root entry that the existing folder <root>/<name> is: the entry of
// that very name, or one the file system finds under this other spelling
// (a file system that ignores letter case). On one that keeps case apart,
// "Include" beside "include" is a folder of its own.
std::optional<std::string_view> rootEntryAt(const fs::path& root, std::string_view name) {
  const std::optional<std::string_view> entry = rootEntryNamed(name);
  if (!entry || name == *entry) return entry;
  std::error_code error;
  if (fs::equivalent(root / std::string(name), root / std::string(*entry), error)) return entry;
  return std::nullopt;
}

bool isAsciiIdentifierText(std::string_view text) {
  for (char c : text) {
    bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    if (!valid) return false;
  }
  return true;
}

std::string shown(std::string_view problemId) { return util::escapeControlCharacters(problemId); }

std::string rootEntryMessage(std::string_view problemId, std::string_view entry) {
  if (entry == kArchiveFolder) {
    return shown(problemId) + " is not a problem: velmo keeps archived problems in " +
           std::string(entry);
  }
  return shown(problemId) + " is not a problem: velmo keeps its own " + std::string(entry) +
         " in the workspace root";
}

}  // namespace

std::size_t maxProblemIdBytes() { return kMaxIdBytes; }

bool readsBackFromStateFile(std::string_view problemId) {
  if (types::findInvalidUtf8(problemId)) return false;
  Result<IniConfig, ConfigError> state = addSection(emptyIniConfig(), "core");
  if (state) state = setOption(*state, "core", "problem", escapeStoredValue(problemId));
  if (!state) return false;
  Result<IniConfig, ConfigError> read = parseIniText(emptyIniConfig(), renderIniText(*state));
  if (!read) return false;
  // Read as Context::getPropText reads options: "%%" stands for "%".
  read->expansionDepth = 1;
  const Result<std::string, ConfigError> value = lookup(*read, "core", "problem");
  return value && *value == problemId;
}

std::optional<std::string> newProblemIdFault(std::string_view problemId) {
  if (problemId.empty()) return "it is empty";
  if (problemId.size() > kMaxIdBytes) {
    return "it is longer than " + std::to_string(kMaxIdBytes) +
           " bytes, too long for the file names made from it";
  }
  if (problemId.starts_with('.')) return "it begins with \".\", which hides its folder";
  if (problemId.starts_with('-')) {
    return "it begins with \"-\", which commands read as an option";
  }
  if (problemId.find('/') != std::string_view::npos) return "it holds a \"/\"";
  if (problemId.find('\0') != std::string_view::npos) return "it holds a NUL";
  if (types::findInvalidUtf8(problemId)) return "it is not valid UTF-8";
  if (std::optional<std::string> fault = textFault(problemId)) return fault;
  if (!readsBackFromStateFile(problemId)) return "the workspace state file can't hold it";
  return std::nullopt;
}

bool isReservedProblemId(std::string_view problemId) {
  const std::string lower = types::toLowerSimple(problemId);
  return lower == "main" || lower == "submission" || rootEntryNamed(problemId);
}

std::string reservedProblemIdMessage(std::string_view problemId) {
  const std::string id(problemId);
  const std::optional<std::string_view> entry = rootEntryNamed(problemId);
  if (!entry) {
    return "Problem ID " + id + " is reserved: velmo writes its own " +
           types::toLowerSimple(problemId) + ".cpp";
  }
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
  return !newProblemIdFault(problemId) && !isReservedProblemId(problemId) &&
         problemId.find_first_of("\\%") == std::string_view::npos;
}

bool isProblemIdFromRequest(std::string_view problemId) { return isProblemIdFromPage(problemId); }

bool isNewProblemIdFromCommandLine(std::string_view text) {
  return !newProblemIdFromCommandLineRefusal(text);
}

std::optional<std::string> newProblemIdFromCommandLineRefusal(std::string_view text) {
  // The characters the command line has always taken keep their message; the
  // rules added since say which one refused the name.
  if (!isAsciiIdentifierText(text)) {
    return std::string(text) +
           " is not recognized as a supported URL. To create an empty problem, input a valid "
           "problem ID (a string of alphanumeric characters)";
  }
  if (isReservedProblemId(text)) return reservedProblemIdMessage(text);
  if (text.empty())
    return std::string("A problem ID can't be empty: it would name the workspace root");
  if (std::optional<std::string> fault = newProblemIdFault(text)) {
    return "Problem ID " + std::string(text) + " can't be used: " + *fault;
  }
  return std::nullopt;
}

bool namesFolderInRoot(std::string_view problemId) {
  return !problemId.empty() && problemId != "." && problemId != ".." &&
         problemId.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string trimProblemIdFromCommandLine(std::string_view argument) {
  std::size_t end = argument.find_last_not_of(kSeparators);
  if (end == std::string_view::npos) return "";
  std::size_t start = argument.find_first_not_of(kSeparators);
  return std::string(argument.substr(start, end + 1 - start));
}

std::optional<fs::path> findProblemFromCommandLine(const fs::path& root,
                                                   std::string_view problemId) {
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
  if (error || realDirectory == realRoot || !util::isWithin(realDirectory, realRoot)) {
    return std::nullopt;
  }
  return directory;
}

std::optional<std::string> existingProblemRefusal(const fs::path& root,
                                                  std::string_view problemId) {
  if (problemId.empty() || hasDotComponent(problemId)) return std::nullopt;
  const std::string_view first = problemId.substr(0, problemId.find_first_of(kSeparators));
  if (std::optional<std::string_view> entry = rootEntryAt(root, first)) {
    return rootEntryMessage(first, *entry);
  }
  if (!readsBackFromStateFile(problemId)) {
    const std::string why = types::findInvalidUtf8(problemId)
                                ? "its name is not valid UTF-8"
                                : "the file would not give its name back as it is (white space "
                                  "at either end, a line break)";
    return "Problem " + shown(problemId) + " can't be named in .velmo/config: " + why;
  }
  return std::nullopt;
}

std::optional<std::string> activeProblemRefusal(const fs::path& root,
                                                std::string_view problemId) {
  if (std::optional<std::string> refusal = existingProblemRefusal(root, problemId)) return refusal;
  // A folder further down is reported as such only where it is a problem:
  // any other path (an absolute one among them) names none.
  if (problemId.find('/') != std::string_view::npos &&
      findProblemFromCommandLine(root, problemId)) {
    return "Problem " + shown(problemId) +
           " can't be the active problem: its folder is not directly in the workspace root";
  }
  return std::nullopt;
}

std::optional<std::string> findProblemToCheckOut(const fs::path& root, std::string_view argument) {
  std::string problemId = trimProblemIdFromCommandLine(argument);
  if (activeProblemRefusal(root, problemId) || !findProblemFromCommandLine(root, problemId)) {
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
