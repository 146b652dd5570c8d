/*
 * Checks how setAsidePreviousRun clears a problem's .velmoproblem/test folder before a new run:
 * report.txt becomes previousReport.txt and the files ending in .out go. The tests build a problem
 * folder p inside a temporary directory, make the call, then compare the names and contents left
 * behind. The last test chains it with refreshTestDirectory, where the saved report still decides
 * the order of the test list.
 */
#include "velmo/sample_tests/previous_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/sample_tests/test_directory.h"
#include "velmo/util/io_error.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDirTest;

namespace fs = std::filesystem;

class PreviousRunTest : public TempDirTest {
 protected:
  fs::path problem() const { return dir() / "p"; }
  fs::path testDir() const { return problem() / ".velmoproblem" / "test"; }
  // Sorted because directory_iterator gives entries in an unspecified order.
  std::vector<std::string> testDirNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testDir()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PreviousRunTest, TheReportGoesAsideAndTheOutputsGo) {
  write("p/.velmoproblem/test/report.txt", "b failed\na OK\n");
  write("p/.velmoproblem/test/previousReport.txt", "an older run\n");
  // b.c.out goes like a.out, while the file named just "out" has no extension and stays.
  for (const char* name : {"a.in", "a.etalon", "a.out", "b.c.out", "testList.txt", "out"})
    write(fs::path("p/.velmoproblem/test") / name, "x");

  setAsidePreviousRun(problem());

  EXPECT_EQ(testDirNames(), (std::vector<std::string>{"a.etalon", "a.in", "out",
                                                      "previousReport.txt", "testList.txt"}));
  EXPECT_EQ(read("p/.velmoproblem/test/previousReport.txt"), "b failed\na OK\n");
  // Nothing left to set aside: the previous report stays as it is.
  setAsidePreviousRun(problem());
  // With no report.txt present, the second call must not drop or empty the saved report.
  EXPECT_EQ(read("p/.velmoproblem/test/previousReport.txt"), "b failed\na OK\n");
}

TEST_F(PreviousRunTest, LinksAreRemovedAsLinksAndFoldersStay) {
  write("elsewhere/report", "not ours\n");
  write("elsewhere/output", "not ours either\n");
  write("p/.velmoproblem/test/d.out/inside", "kept\n");
  fs::create_symlink(dir() / "elsewhere" / "report", testDir() / "report.txt");
  fs::create_symlink(dir() / "elsewhere" / "output", testDir() / "a.out");

  setAsidePreviousRun(problem());

  // The linked report is not renamed either: no previousReport.txt appears. d.out stays although
  // its name ends like an output, because it is a folder.
  EXPECT_EQ(testDirNames(), std::vector<std::string>{"d.out"});
  EXPECT_EQ(read("p/.velmoproblem/test/d.out/inside"), "kept\n");
  EXPECT_EQ(read("elsewhere/report"), "not ours\n");
  EXPECT_EQ(read("elsewhere/output"), "not ours either\n");
}

TEST_F(PreviousRunTest, AMissingTestDirectoryIsNothingAndALinkToOneIsRefused) {
  fs::create_directories(problem());
  EXPECT_NO_THROW(setAsidePreviousRun(problem()));
  EXPECT_FALSE(fs::exists(problem() / ".velmoproblem"));

  write("elsewhere/test/report.txt", "a OK\n");
  write("elsewhere/test/a.out", "1\n");
  // The link stands at .velmoproblem, so a call that followed it would change elsewhere/test.
  fs::create_symlink(dir() / "elsewhere", problem() / ".velmoproblem");
  EXPECT_THROW(setAsidePreviousRun(problem()), util::IoError);
  EXPECT_EQ(read("elsewhere/test/report.txt"), "a OK\n");
  EXPECT_EQ(read("elsewhere/test/a.out"), "1\n");
}

TEST_F(PreviousRunTest, TheRefreshOrdersByThePreviousReportUntilANewOneIsWritten) {
  for (const char* name : {"a.in", "b.in", "c.in"}) write(fs::path("p") / name, "");
  write("p/.velmoproblem/test/report.txt", "a OK\nc failed\n");

  setAsidePreviousRun(problem());
  refreshTestDirectory(problem());
  // c failed, so it leads; a passed and b is not in the report, so both follow by name.
  EXPECT_EQ(read("p/.velmoproblem/test/testList.txt"), "c Run\na Run\nb Run\n");
  EXPECT_TRUE(fs::exists(testDir() / "previousReport.txt"));

  // Once report.txt exists again it outranks previousReport.txt: b leads now, and the old failure
  // of c no longer counts.
  write("p/.velmoproblem/test/report.txt", "b error crashed\n");
  refreshTestDirectory(problem());
  EXPECT_EQ(read("p/.velmoproblem/test/testList.txt"), "b Run\na Run\nc Run\n");
}

}  // namespace
}  // namespace velmo::sample_tests
