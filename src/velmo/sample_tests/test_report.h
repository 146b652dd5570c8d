// report.txt: the outcome of every test, one "name status [message]" line each.
// The generated test programs write it, eval_tests rewrites it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/sample_tests/comparison_result.h"

namespace velmo::sample_tests {

struct TestReportEntry {
  std::string name;
  ComparisonResult result;

  friend bool operator==(const TestReportEntry&, const TestReportEntry&) = default;
};

using TestReport = std::vector<TestReportEntry>;

/// The name, one space, the status text ("OK", "ran", "unknown", "skipped",
/// "failed " + message, "error " + message) and a line feed.
std::string showTestReportLine(const TestReportEntry& entry);
std::string serializeTestReport(const TestReport& report);

/// Never fails: a line with a name but no readable status becomes an Error
/// entry "Corrupted report file"; blank lines give no entry.
TestReport deserializeTestReport(std::string_view text);

/// The empty report when nothing but a directory or nothing at all is at the
/// path. An unreadable or undecodable file throws util::IoError.
TestReport readTestReport(const std::filesystem::path& path);

}  // namespace velmo::sample_tests
