#include "velmo/sample_tests/previous_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "velmo/sample_tests/test_file_names.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"

namespace velmo::sample_tests {

namespace {

constexpr std::string_view kReportName = "report.txt";

std::filesystem::file_type entryType(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type();
}

}  // namespace

void setAsidePreviousRun(const std::filesystem::path& problemDir) {
  // Every step is taken relative to the opened folder, so a link swapped in
  // by path meanwhile leads nowhere outside it.
  const std::optional<util::OwnFolder> testDir =
      util::OwnFolder::ifPresent(problemDir, std::filesystem::path(".velmoproblem") / "test");
  if (!testDir) return;
  auto typeOf = [&](const std::string& name) -> std::optional<mode_t> {
    struct stat status {};
    if (::fstatat(testDir->fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
      return status.st_mode & S_IFMT;
    if (errno == ENOENT) return std::nullopt;
    util::throwIoError((testDir->path() / name).string(), "stat", errno);
  };
  auto unlinkEntry = [&](const std::string& name) {
    if (::unlinkat(testDir->fd(), name.c_str(), 0) != 0 && errno != ENOENT)
      util::throwIoError((testDir->path() / name).string(), "unlink", errno);
  };

  for (const std::string& name : testDir->entryNames()) {
    if (!hasLastExtension(name, "out")) continue;
    // A folder named like an output was not written by a test program; a
    // link is removed as a link.
    const std::optional<mode_t> type = typeOf(name);
    if (type && *type != S_IFDIR) unlinkEntry(name);
  }

  const std::string report(kReportName);
  const std::optional<mode_t> type = typeOf(report);
  if (!type || *type == S_IFDIR) return;
  if (*type != S_IFREG) {
    unlinkEntry(report);
    return;
  }
  // renameat moves the entry itself and replaces the entry at the target,
  // whatever either is, so no link is followed.
  if (::renameat(testDir->fd(), report.c_str(), testDir->fd(),
                 std::string(kPreviousReportName).c_str()) != 0)
    util::throwIoError((testDir->path() / report).string(), "rename", errno);
}

std::filesystem::path orderingReport(const std::filesystem::path& testDir) {
  const std::filesystem::path report = testDir / kReportName;
  return entryType(report) == std::filesystem::file_type::not_found ? testDir / kPreviousReportName
                                                                    : report;
}

}  // namespace velmo::sample_tests
