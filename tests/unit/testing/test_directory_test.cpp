/*
 * Checks the refresh that rebuilds a problem's .velmoproblem/test folder from the inputs, expected
 * outputs and skip markers beside it. Each test fills a problem directory of its own, runs the
 * refresh, and compares the folder's file names, the copied files and testList.txt. The report of
 * the previous run feeds into the next list, because tests that failed in it are listed first. The
 * last tests cover file permissions and directories standing where files are expected.
 */
#include "velmo/testing/test_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "velmo/util/io_error.h"

namespace velmo::testing {
namespace {

namespace fs = std::filesystem;

class TestDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time apart. Leftovers of a kept
    // directory with the same name are removed first.
    problem_ = fs::temp_directory_path() /
               ("velmo_testdir_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(problem_);
    fs::create_directories(problem_);
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "problem directory kept: " << problem_ << "\n";
      return;
    }
    fs::remove_all(problem_);
  }

  fs::path testDir() const { return problem_ / ".velmoproblem" / "test"; }

  // Does not create parent folders and does not report a failed open, so tests call
  // create_directories before writing into testDir().
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> testDirNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testDir()))
      names.push_back(entry.path().filename());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string refreshedList() {
    refreshTestDirectory(problem_);
    return read(testDir() / "testList.txt");
  }

  fs::path problem_;
};

TEST_F(TestDirectoryTest, RefreshCopiesInputsAndOutputsAndRemovesStaleFiles) {
  write(problem_ / "case1.in", "1 2\n");
  write(problem_ / "case1.out", "3\n");
  write(problem_ / "case2.in", "5 6\n");
  write(problem_ / "x.skip", "");
  // The copies keep the full stem, giving a.b.in and a.b.etalon, but the list uses the part before
  // the first dot, so this test appears as "a".
  write(problem_ / "a.b.in", "a\n");
  write(problem_ / "a.b.out", "b\n");
  write(problem_ / "notes.txt", "not a test");
  fs::create_directories(testDir());
  // A stale copy and a program output from the last run must both go. The report stays as it is,
  // while velmoExe.txt is overwritten with the path of the running executable.
  write(testDir() / "old.etalon", "stale");
  write(testDir() / "case1.out", "program output of the last run");
  write(testDir() / "report.txt", "case2 failed Expected 11\ncase1 OK\n");
  write(testDir() / "velmoExe.txt", "old path\n");

  refreshTestDirectory(problem_);

  EXPECT_EQ(testDirNames(),
            (std::vector<std::string>{"a.b.etalon", "a.b.in", "case1.etalon", "case1.in",
                                      "case2.in", "report.txt", "testList.txt", "velmoExe.txt"}));
  // case2 leads because the report says it failed; a and case1 follow in name order. x.skip has no
  // input, so it gets no line.
  EXPECT_EQ(read(testDir() / "testList.txt"), "case2 Run\na Run\ncase1 Run\n");
  EXPECT_EQ(read(testDir() / "case1.in"), "1 2\n");
  EXPECT_EQ(read(testDir() / "case1.etalon"), "3\n");
  EXPECT_EQ(read(testDir() / "a.b.in"), "a\n");
  EXPECT_EQ(read(testDir() / "a.b.etalon"), "b\n");
  EXPECT_EQ(read(testDir() / "report.txt"), "case2 failed Expected 11\ncase1 OK\n");
  EXPECT_EQ(read(testDir() / "velmoExe.txt"), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(TestDirectoryTest, FailedTestsFirstThenByteOrderOfNames) {
  struct Case {
    std::string report;
    std::string expectedList;
  };
  // Failed tests are sorted by name among themselves: in the third row the report names c before
  // b, yet the list starts with b.
  const Case cases[] = {
      {"", "a Run\nb Run\nc Run\n"},
      {"b failed x\nc OK\n", "b Run\na Run\nc Run\n"},
      {"c error\nb failed\n", "b Run\nc Run\na Run\n"},
      // Corrupted lines count as failed: a lone name, an unknown word, a
      // passing word followed by more words.
      {"b\n", "b Run\na Run\nc Run\n"},
      {"c bogus\n", "c Run\na Run\nb Run\n"},
      {"a OK extra\n", "a Run\nb Run\nc Run\n"},
      // The first line of a test decides; blanks around words do not matter.
      {"  b   ran  \r\nb failed\n", "a Run\nb Run\nc Run\n"},
      {"b failed\nb OK\n", "b Run\na Run\nc Run\n"},
      {"\n\nc skipped\na unknown\n", "a Run\nb Run\nc Run\n"},
  };
  // Created out of order, so the sorted list cannot come from the order of creation.
  write(problem_ / "c.in", "");
  write(problem_ / "a.in", "");
  write(problem_ / "b.in", "");
  fs::create_directories(testDir());
  for (const Case& c : cases) {
    write(testDir() / "report.txt", c.report);
    EXPECT_EQ(refreshedList(), c.expectedList) << c.report;
  }
}

TEST_F(TestDirectoryTest, SkipMarkersAndDuplicateNames) {
  write(problem_ / "case10.in", "");
  write(problem_ / "case2.in", "");
  write(problem_ / "case2.in.skip", "");
  write(problem_ / "Big.in", "");
  write(problem_ / "Big.skip", "");
  write(problem_ / "ghost.skip", "");
  write(problem_ / "d.in", "");
  write(problem_ / "d.x.in", "");
  const std::string list = refreshedList();
  // Names are compared by bytes: "Big" comes before lower-case names, and case10 before case2
  // because '1' is less than '2'. Both marker forms skip a test, and d.in and d.x.in share the
  // name d, which gives two lines.
  EXPECT_EQ(list, "Big Skip\ncase10 Run\ncase2 Skip\nd Run\nd Run\n");

  // Removing the marker makes case2 run again, and removing d.x.in drops one of the two d lines
  // together with its copy in the test folder.
  fs::remove(problem_ / "case2.in.skip");
  fs::remove(problem_ / "d.x.in");
  EXPECT_EQ(refreshedList(), "Big Skip\ncase10 Run\ncase2 Run\nd Run\n");
  EXPECT_FALSE(fs::exists(testDir() / "d.x.in"));
}

TEST_F(TestDirectoryTest, EmptyProblemGetsAnEmptyListAndTheMissingDirectories) {
  refreshTestDirectory(problem_);
  EXPECT_EQ(testDirNames(), (std::vector<std::string>{"testList.txt", "velmoExe.txt"}));
  EXPECT_EQ(fs::file_size(testDir() / "testList.txt"), 0u);
}

TEST_F(TestDirectoryTest, CopiesKeepThePermissionBits) {
  write(problem_ / "run.in", "x");
  write(problem_ / "run.out", "y");
  // Unusual modes on purpose: a newly created file would not get the execute bits of 0750, nor
  // read access for others but not for the group as in 0604. Both have to be carried over from the
  // source.
  fs::permissions(problem_ / "run.in", fs::perms(0750));
  fs::permissions(problem_ / "run.out", fs::perms(0604));
  refreshTestDirectory(problem_);
  EXPECT_EQ(fs::status(testDir() / "run.in").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(testDir() / "run.etalon").permissions(), fs::perms(0604));
}

// The name alone makes an entry an input; a directory is not skipped but makes the refresh fail.
TEST_F(TestDirectoryTest, DirectoryNamedLikeAnInputFailsTheRefresh) {
  fs::create_directory(problem_ / "x.in");
  EXPECT_THROW(refreshTestDirectory(problem_), util::IoError);
}

TEST_F(TestDirectoryTest, SubdirectoryInTheTestDirectoryFailsEveryRefresh) {
  write(problem_ / "a.in", "");
  fs::create_directories(testDir() / "sub");
  EXPECT_THROW(refreshTestDirectory(problem_), util::IoError);
  // The first failure leaves the subdirectory in place, so a second refresh fails in the same way.
  // Both stop before the list is written.
  EXPECT_THROW(refreshTestDirectory(problem_), util::IoError);
  EXPECT_FALSE(fs::exists(testDir() / "testList.txt"));
}

}  // namespace
}  // namespace velmo::testing
