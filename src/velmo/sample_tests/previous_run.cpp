#include "velmo/sample_tests/previous_run.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "velmo/sample_tests/test_file_names.h"
#include "velmo/util/io_error.h"
#include "velmo/util/tree_removal.h"

namespace velmo::sample_tests {

namespace {

constexpr std::string_view kReportName = "report.txt";

std::filesystem::file_type entryType(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type();
}

}  // namespace

void setAsidePreviousRun(const std::filesystem::path& problemDir) {
  const std::filesystem::path ownDir = problemDir / ".velmoproblem";
  if (!util::isOwnFolder(ownDir)) return;
  const std::filesystem::path testDir = ownDir / "test";
  if (!util::isOwnFolder(testDir)) return;

  std::vector<std::filesystem::path> outputs;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(testDir)) {
    if (hasLastExtension(entry.path().filename().string(), "out")) outputs.push_back(entry.path());
  }
  for (const std::filesystem::path& output : outputs) {
    // A folder named like an output was not written by a test program.
    if (entryType(output) == std::filesystem::file_type::directory) continue;
    if (std::optional<std::string> failure = util::removeTree(output))
      throw util::IoError(*failure);
  }

  const std::filesystem::path report = testDir / kReportName;
  switch (entryType(report)) {
    case std::filesystem::file_type::regular:
      // rename moves the entry itself and replaces the entry at the target,
      // whatever either is, so no link is followed.
      if (std::rename(report.c_str(), (testDir / kPreviousReportName).c_str()) != 0)
        util::throwIoError(report.string(), "rename", errno);
      return;
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::directory:
      return;
    default:
      if (std::optional<std::string> failure = util::removeTree(report))
        throw util::IoError(*failure);
  }
}

std::filesystem::path orderingReport(const std::filesystem::path& testDir) {
  const std::filesystem::path report = testDir / kReportName;
  return entryType(report) == std::filesystem::file_type::not_found ? testDir / kPreviousReportName
                                                                    : report;
}

}  // namespace velmo::sample_tests
