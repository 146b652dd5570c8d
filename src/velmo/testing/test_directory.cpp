/*
 * Brings the .velmoproblem/test folder of one problem up to date: inputs and expected outputs are
 * copied in, then testList.txt and velmoExe.txt are written. Control runs straight through
 * refreshTestDirectory, to which updateTests passes just the problem folder. The order of the list
 * comes from the previous report.txt, which is split into lines and words here, so that tests
 * which failed last time stand first. The files on disk are the only state carried from one
 * refresh to the next.
 */
#include "velmo/testing/test_directory.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "velmo/testing/file_copy.h"
#include "velmo/testing/test_file_names.h"
#include "velmo/types/unicode.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::testing {

namespace {

struct TestListEntry {
  std::string name;
  bool skip = false;
};

// The listing is complete before it is returned, so callers can add or remove files without
// disturbing a running directory iterator. Its order is whatever the file system gives; code that
// needs an order has to sort.
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory))
    entries.push_back(entry.path());
  return entries;
}

// Decodes one code point of valid UTF-8 text and advances past it.
char32_t nextCodePoint(std::string_view text, std::size_t& position) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(position);
  // The lead byte alone fixes the length, and 0x7F >> length keeps its payload bits. For the bytes
  // C2 A0 the length is 2, the mask 0x1F leaves 2, and (2 << 6) | 0x20 gives 0xA0, the no-break
  // space.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length && position + i < text.size(); ++i)
    codePoint = (codePoint << 6) | (byte(position + i) & 0x3F);
  // A sequence cut short by the end of the text still advances by its full length, so position can
  // pass text.size(); loops over it must compare with <, not with !=.
  position += length;
  return codePoint;
}

// The words are views into line and last only as long as the text behind it. wordStart is npos
// between words.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  std::size_t wordStart = std::string_view::npos;
  while (position < line.size()) {
    // Saved before decoding moves position, because a word ends at the first byte of the blank,
    // not after it.
    std::size_t start = position;
    bool blank = types::isWhiteSpace(nextCodePoint(line, position));
    if (blank && wordStart != std::string_view::npos) {
      words.push_back(line.substr(wordStart, start - wordStart));
      wordStart = std::string_view::npos;
    } else if (!blank && wordStart == std::string_view::npos) {
      wordStart = start;
    }
  }
  if (wordStart != std::string_view::npos) words.push_back(line.substr(wordStart));
  return words;
}

// Whether each test of the last report failed, decided by its first line. A
// line counts as passed only when it is a name and one of the four passing
// outcomes with nothing after it: "failed", "error" and every corrupted line
// count as failed, as the report reader reads them.
std::map<std::string, bool, std::less<>> readFailedTests(const std::filesystem::path& reportPath) {
  std::map<std::string, bool, std::less<>> failed;
  std::error_code error;
  // Without a report no test counts as failed, and the list ends up ordered by name alone.
  if (!std::filesystem::is_regular_file(reportPath, error)) return failed;
  Result<std::string> text = util::readTextFile(reportPath);
  if (!text) throw util::IoError(util::pathToText(reportPath) + ": " + text.error());
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) continue;
    bool passed = words.size() == 2 && (words[1] == "OK" || words[1] == "ran" ||
                                        words[1] == "skipped" || words[1] == "unknown");
    // emplace leaves an existing entry alone; assigning through [] would let the last line of a
    // name win.
    failed.emplace(std::string(words[0]), !passed);
  }
  return failed;
}

std::string testListText(const std::vector<TestListEntry>& entries) {
  std::string text;
  for (const TestListEntry& entry : entries)
    text += entry.name + (entry.skip ? " Skip\n" : " Run\n");
  return text;
}

}  // namespace

void refreshTestDirectory(const std::filesystem::path& problemDir) {
  // Read before the test folder is touched, so that a failure here throws with the old contents
  // still in place.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path testDir = problemDir / ".velmoproblem" / "test";
  std::filesystem::create_directories(testDir);
  cleanTestDir(listDirectory(testDir));

  const std::vector<std::filesystem::path> problemEntries = listDirectory(problemDir);
  for (const std::filesystem::path& entry : problemEntries) {
    if (hasLastExtension(entry.filename().string(), "in")) copyFileToDir(entry, testDir);
  }
  for (const std::filesystem::path& entry : problemEntries) {
    std::string fileName = entry.filename().string();
    if (hasLastExtension(fileName, "out")) copyFile(entry, testDir / expectedOutputName(fileName));
  }

  // The report is read after cleanTestDir has run, so putting failures first works only while that
  // call leaves report.txt in place.
  const auto failed = readFailedTests(testDir / "report.txt");
  auto isFailed = [&](const std::string& name) {
    auto found = failed.find(name);
    return found != failed.end() && found->second;
  };

  const std::vector<std::filesystem::path> entries = listDirectory(problemDir);
  const std::vector<std::string> skipNames = listSkipMarkers(entries);
  std::vector<TestListEntry> tests;
  for (std::string& name : listTestInputs(entries)) {
    // This search must come before the next statement, which moves name away.
    bool skip = std::find(skipNames.begin(), skipNames.end(), name) != skipNames.end();
    tests.push_back({std::move(name), skip});
  }
  // Names compare as plain strings, so "10" precedes "2". If only 3 failed among 1, 2 and 3, the
  // list reads 3, 1, 2. A test with no line in the report ranks with those that passed.
  std::stable_sort(tests.begin(), tests.end(), [&](const TestListEntry& a, const TestListEntry& b) {
    bool aFailed = isFailed(a.name);
    bool bFailed = isFailed(b.name);
    if (aFailed != bFailed) return aFailed;
    return a.name < b.name;
  });
  util::writeTextFile(testDir / "testList.txt", testListText(tests));
  util::writeTextFile(testDir / "velmoExe.txt", executablePathText(executable));
}

void updateTests(config::Context&, const std::string&, const std::filesystem::path& problemDir) {
  refreshTestDirectory(problemDir);
}

}  // namespace velmo::testing
