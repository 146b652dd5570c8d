#include "velmo/sample_tests/test_directory.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "velmo/sample_tests/previous_run.h"
#include "velmo/sample_tests/test_file_names.h"
#include "velmo/sample_tests/test_list.h"
#include "velmo/sample_tests/test_report.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::sample_tests {

namespace {

std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(directory))
    entries.push_back(entry.path());
  return entries;
}

std::size_t fileNameLimit(const util::OwnFolder& directory) {
  long limit = ::fpathconf(directory.fd(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

enum class Warn { Yes, No };

// The listing without the inputs and expected outputs whose names cannot
// become tests: names the test list could not carry or the test directory
// could not hold. Each is named in one warning line on standard error. (An
// entry that is no regular file is refused by the copy, which names it.)
std::vector<std::filesystem::path> usableEntries(const std::vector<std::filesystem::path>& entries,
                                                 std::size_t nameLimit, Warn warn) {
  std::vector<std::filesystem::path> usable;
  for (const std::filesystem::path& entry : entries) {
    const std::string fileName = entry.filename().string();
    std::optional<std::string> reason = unusableTestFileName(fileName, nameLimit);
    if (!reason) {
      usable.push_back(entry);
    } else if (warn == Warn::Yes) {
      std::string line =
          "Warning: leaving out test file " + util::quoteText(fileName) + ": " + *reason + "\n";
      std::fputs(line.c_str(), stderr);
    }
  }
  return usable;
}

// The report only orders the list: a test counts as failed when its first
// report line says Failed or Error (corrupted lines read as Error).
std::map<std::string, bool, std::less<>> failedTests(const TestReport& report) {
  std::map<std::string, bool, std::less<>> failed;
  for (const TestReportEntry& entry : report) {
    bool isFailed = entry.result.kind == ComparisonResult::Kind::Failed ||
                    entry.result.kind == ComparisonResult::Kind::Error;
    failed.emplace(entry.name, isFailed);
  }
  return failed;
}

}  // namespace

void refreshTestDirectory(const std::filesystem::path& problemDir) {
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  // The refresh empties the test directory and writes into it: every step
  // is made relative to the folder opened level by level below the problem
  // folder, never through a link, so one swapped in by path meanwhile (at
  // .velmoproblem or at test) leads nowhere.
  const util::OwnFolder testDir(problemDir, std::filesystem::path(".velmoproblem") / "test");
  cleanTestDir(testDir, testDir.entryNames());

  const std::size_t nameLimit = fileNameLimit(testDir);
  const std::vector<std::filesystem::path> problemEntries =
      usableEntries(listDirectory(problemDir), nameLimit, Warn::Yes);
  for (const std::filesystem::path& entry : problemEntries) {
    if (hasLastExtension(entry.filename().string(), "in"))
      util::copyFile(entry, testDir, entry.filename().native(), util::LinkText::Anchored);
  }
  for (const std::filesystem::path& entry : problemEntries) {
    std::string fileName = entry.filename().string();
    if (hasLastExtension(fileName, "out"))
      util::copyFile(entry, testDir, expectedOutputName(fileName), util::LinkText::Anchored);
  }

  const auto failed = failedTests(readTestReport(orderingReport(testDir.path())));
  auto isFailed = [&](const std::string& name) {
    auto found = failed.find(name);
    return found != failed.end() && found->second;
  };

  const std::vector<std::filesystem::path> entries =
      usableEntries(listDirectory(problemDir), nameLimit, Warn::No);
  const std::vector<std::string> skipNames = listSkipMarkers(entries);
  TestList tests;
  for (std::string& name : listTestInputs(entries)) {
    bool skip = std::find(skipNames.begin(), skipNames.end(), name) != skipNames.end();
    tests.emplace_back(std::move(name), skip ? TestState::Skip : TestState::Run);
  }
  // Stable: one name listed twice keeps the order of the directory listing.
  std::stable_sort(tests.begin(), tests.end(), [&](const TestListEntry& a, const TestListEntry& b) {
    bool aFailed = isFailed(a.name());
    bool bFailed = isFailed(b.name());
    if (aFailed != bFailed) return aFailed;
    return a.name() < b.name();
  });
  writeTestList(testDir, tests);
  util::writeTextFile(testDir, "velmoExe.txt", executablePathText(executable));
}

void updateTests(config::Context&, const std::string&, const std::filesystem::path& problemDir) {
  refreshTestDirectory(problemDir);
}

}  // namespace velmo::sample_tests
