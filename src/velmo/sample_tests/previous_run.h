// What one test run leaves to the next: before a builder runs, the last report
// and the last outputs are set aside, so that eval_tests reads this run's or
// none, while the last report still orders the next test list.
#pragma once

#include <filesystem>
#include <string_view>

namespace velmo::sample_tests {

/// The name the last report takes in the test directory while a run is under
/// way; the refresh keeps it.
inline constexpr std::string_view kPreviousReportName = "previousReport.txt";

/// Before a builder runs the tests: report.txt of the problem's test
/// directory becomes previousReport.txt (replacing an older one) and every
/// *.out there is removed. A link in either place is removed as a link, never
/// followed; a folder is left alone. A missing test directory is nothing to
/// do; a link in the place of .velmoproblem or of the test directory is
/// refused. Throws util::IoError.
void setAsidePreviousRun(const std::filesystem::path& problemDir);

/// The report that orders the test list: report.txt when anything is there,
/// else the previous report that setAsidePreviousRun kept.
std::filesystem::path orderingReport(const std::filesystem::path& testDir);

}  // namespace velmo::sample_tests
