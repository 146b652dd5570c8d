/*
 * Turns a test report into text and back, one line per test with its name, its status and, for
 * failures and errors, a message. Reading splits a line into words, takes the first as the name
 * and the second as the status, and lets readStatus build the result from the rest. Damaged lines
 * become error entries, so one of them does not cost the others.
 */
#include "velmo/sample_tests/test_report.h"

#include "velmo/sample_tests/test_dir_file.h"
#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/util/join_text.h"

namespace velmo::sample_tests {

namespace {

const char kCorrupted[] = "Corrupted report file";

ComparisonResult readStatus(std::string_view status, const std::vector<std::string_view>& words) {
  if (status == "failed" || status == "error") {
    // The message is rebuilt from words, so the original spacing between them is not kept.
    std::string message = util::joinText(words, " ");
    return status == "failed" ? ComparisonResult::failed(std::move(message))
                              : ComparisonResult::error(std::move(message));
  }
  // The remaining statuses take no message, so "OK extra" is reported as corrupted, not as a
  // success.
  if (!words.empty()) return ComparisonResult::error(kCorrupted);
  if (status == "OK") return ComparisonResult::success();
  if (status == "ran") return ComparisonResult::ran();
  if (status == "skipped") return ComparisonResult::skipped();
  if (status == "unknown") return ComparisonResult::etalonUnknown();
  return ComparisonResult::error(kCorrupted);
}

}  // namespace

std::string showTestReportLine(const TestReportEntry& entry) {
  std::string line = entry.name;
  line += ' ';
  line += statusWord(entry.result.kind);
  if (entry.result.kind == ComparisonResult::Kind::Failed ||
      entry.result.kind == ComparisonResult::Kind::Error) {
    line += ' ';
    line += entry.result.message;
  }
  line += '\n';
  return line;
}

std::string serializeTestReport(const TestReport& report) {
  std::string text;
  for (const TestReportEntry& entry : report) text += showTestReportLine(entry);
  return text;
}

TestReport deserializeTestReport(std::string_view text) {
  TestReport report;
  // Declared outside the callback so that its storage is reused from line to line.
  std::vector<std::string_view> words;
  detail::forEachLine(text, [&](std::string_view line) {
    words.clear();
    detail::forEachWord(line, [&](std::string_view word) { words.push_back(word); });
    if (words.empty()) return;
    std::string name(words[0]);
    if (words.size() == 1) {
      report.push_back({std::move(name), ComparisonResult::error(kCorrupted)});
      return;
    }
    // At least two words exist here, so begin() + 2 is in range; "t1 failed wrong answer" leaves
    // "wrong" and "answer".
    std::vector<std::string_view> messageWords(words.begin() + 2, words.end());
    report.push_back({std::move(name), readStatus(words[1], messageWords)});
  });
  return report;
}

TestReport readTestReport(const std::filesystem::path& path) {
  if (!detail::isExistingFile(path)) return {};
  return deserializeTestReport(detail::readWholeText(path));
}

}  // namespace velmo::sample_tests
