// Evaluation of a test run: the final outcome of every listed test, the
// rewritten report.txt, the results summary and the failure message.
#pragma once

#include <filesystem>
#include <string>

#include "velmo/sample_tests/comparison_result.h"
#include "velmo/sample_tests/test_report.h"
#include "velmo/types/problem.h"

namespace velmo::sample_tests {

/// Read once from the problem's configuration and used for every test.
struct ComparisonSettings {
  /// The absolute tolerance for numbers (double_precision).
  double precision = 0;
  /// Topcoder problems compare return values, stream problems their outputs.
  types::ProblemType problemType;
};

/// The outcome of one listed test. A test reported "ran" is compared from
/// <name>.etalon and <name>.out in the test directory; any other reported
/// status stands; no report entry (looked up under the name up to its first
/// dot) is Error "Test was not run". Read failures throw util::IoError.
ComparisonResult evaluateTest(const std::string& name, const TestReport& oldReport,
                              const ComparisonSettings& settings,
                              const std::filesystem::path& testDir);

/// Rewrites report.txt of the test directory in place. Throws util::IoError.
void writeTestReport(const std::filesystem::path& testDir, const TestReport& report);

/// The summary as printed: the header lines "Results summary", 15 underscores,
/// "Outcome\tCount", then one "name\tcount" line per outcome present, sorted by
/// name, then an empty line.
std::string resultsSummaryText(const TestReport& report);
void printResultsSummary(const TestReport& report);

/// Whether the outcome fails eval_tests: Error and Failed.
bool failsTheRun(const ComparisonResult& result);

/// "name: description\n" (describeResult) for every result that fails the run,
/// in report order; empty when there is none.
std::string failedTestsMessage(const TestReport& report);

/// The work of eval_tests on one test directory: evaluates every test of
/// testList.txt against the old report.txt, rewrites the report, prints the
/// summary, and stops the command (CommandError) with failedTestsMessage when
/// a test ended in Error or Failed. A corrupted test list and I/O failures throw other
/// exceptions before anything is written.
void evaluateTestDirectory(const std::filesystem::path& testDir,
                           const ComparisonSettings& settings);

}  // namespace velmo::sample_tests
