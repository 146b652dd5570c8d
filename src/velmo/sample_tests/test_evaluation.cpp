#include "velmo/sample_tests/test_evaluation.h"

#include <map>
#include <unordered_map>
#include <variant>

#include "velmo/config/config_error.h"
#include "velmo/sample_tests/output_comparison.h"
#include "velmo/sample_tests/test_dir_file.h"
#include "velmo/sample_tests/test_list.h"
#include "velmo/sample_tests/text_lines.h"
#include "velmo/sample_tests/topcoder_comparison.h"
#include "velmo/util/console.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::sample_tests {

namespace {

// A report entry belongs to the test whose name it equals up to the first dot;
// leading dots are part of that name.
std::string_view reportKey(std::string_view name) {
  std::size_t start = name.find_first_not_of('.');
  if (start == std::string_view::npos) return name;
  return name.substr(0, name.find('.', start));
}

// A Topcoder value is one line of modest size, read whole; text that does not
// decode is the test's error, like any other wrong output.
Result<std::string> readValueText(const std::filesystem::path& path, std::string_view what) {
  Result<std::string> text = detail::readDecodedText(path);
  if (!text) return unexpected(std::string(what) + " is not valid UTF-8: " + text.error());
  return text;
}

ComparisonResult compareOutputs(const ComparisonSettings& settings,
                                const std::filesystem::path& etalon,
                                const std::filesystem::path& output) {
  const auto* topcoder = std::get_if<types::Topcoder>(&settings.problemType);
  if (topcoder == nullptr) return compareTestOutputFiles(settings.precision, etalon, output);
  Result<std::string> expected = readValueText(etalon, "Expected output");
  if (!expected) return ComparisonResult::error(expected.error());
  Result<std::string> actual = readValueText(output, "Output");
  if (!actual) return ComparisonResult::error(actual.error());
  std::optional<std::string> mismatch =
      compareTopcoderValues(topcoder->descriptor.tcMethod, settings.precision, *expected, *actual);
  return mismatch ? ComparisonResult::error(std::move(*mismatch)) : ComparisonResult::success();
}

ComparisonResult evaluateReported(const std::string& name, const ComparisonResult* reported,
                                  const ComparisonSettings& settings,
                                  const std::filesystem::path& testDir) {
  if (reported == nullptr) return ComparisonResult::error("Test was not run");
  if (reported->kind != ComparisonResult::Kind::Ran) return *reported;
  std::filesystem::path etalon = testDir / (name + ".etalon");
  std::filesystem::path output = testDir / (name + ".out");
  bool haveEtalon = detail::isExistingFile(etalon);
  bool haveOutput = detail::isExistingFile(output);
  if (!haveOutput) return ComparisonResult::error("Output file is missing");
  if (!haveEtalon) return ComparisonResult::etalonUnknown();
  return compareOutputs(settings, etalon, output);
}

}  // namespace

ComparisonResult evaluateTest(const std::string& name, const TestReport& oldReport,
                              const ComparisonSettings& settings,
                              const std::filesystem::path& testDir) {
  std::string_view key = reportKey(name);
  const ComparisonResult* reported = nullptr;
  for (const TestReportEntry& entry : oldReport) {
    if (entry.name == key) {
      reported = &entry.result;
      break;
    }
  }
  return evaluateReported(name, reported, settings, testDir);
}

void writeTestReport(const std::filesystem::path& testDir, const TestReport& report) {
  // The test directory of a problem is <problem>/.velmoproblem/test: the
  // report is written into it opened level by level, never through a link.
  const util::OwnFolder folder = util::OwnFolder::below(testDir.parent_path().parent_path(),
                                                        testDir, util::MissingFolder::Fail);
  util::writeTextFile(folder, "report.txt", serializeTestReport(report));
}

std::string resultsSummaryText(const TestReport& report) {
  // Outcome names are ASCII, so byte order is code-point order.
  std::map<std::string_view, std::size_t> counts;
  for (const TestReportEntry& entry : report) ++counts[outcomeName(entry.result)];
  std::string text = "Results summary\n_______________\nOutcome\tCount\n";
  for (const auto& [name, count] : counts) {
    text += name;
    text += '\t';
    text += std::to_string(count);
    text += '\n';
  }
  text += '\n';
  return text;
}

void printResultsSummary(const TestReport& report) {
  std::string text = resultsSummaryText(report);
  text.pop_back();  // putTextLn ends the text with its own line feed
  util::putTextLn(text);
}

bool failsTheRun(const ComparisonResult& result) {
  // A test the solution threw in, or whose answer a checker rejected, is as
  // wrong as one that differs: passing it on would let a wrong answer through.
  return result.isError() || result.kind == ComparisonResult::Kind::Failed;
}

std::string failedTestsMessage(const TestReport& report) {
  std::string message;
  for (const TestReportEntry& entry : report) {
    if (!failsTheRun(entry.result)) continue;
    message += entry.name;
    message += ": ";
    message += describeResult(entry.result);
    message += '\n';
  }
  return message;
}

void evaluateTestDirectory(const std::filesystem::path& testDir,
                           const ComparisonSettings& settings) {
  TestList list = readTestListFile(testDir / "testList.txt");
  TestReport oldReport = readTestReport(testDir / "report.txt");
  std::unordered_map<std::string_view, const ComparisonResult*> firstEntries;
  for (const TestReportEntry& entry : oldReport)
    firstEntries.try_emplace(entry.name, &entry.result);

  TestReport report;
  report.reserve(list.size());
  for (const TestListEntry& test : list) {
    auto found = firstEntries.find(reportKey(test.name()));
    const ComparisonResult* reported = found == firstEntries.end() ? nullptr : found->second;
    report.push_back({test.name(), evaluateReported(test.name(), reported, settings, testDir)});
  }
  writeTestReport(testDir, report);
  printResultsSummary(report);
  std::string failures = failedTestsMessage(report);
  if (!failures.empty()) config::throwMessage(failures);
}

}  // namespace velmo::sample_tests
