/*
 * Exercises refreshTestDirectory, which rebuilds .velmoproblem/test from the files of a problem
 * folder. Inputs are copied under their own names and outputs as .etalon files, stale files are
 * removed, and testList.txt and velmoExe.txt are written. The tests fill the folder, refresh it,
 * and look at the names, contents and permissions that result. An existing report.txt survives the
 * refresh and sets the order of the list, which is why several tests write one first.
 */
#include "velmo/sample_tests/test_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::sample_tests {
namespace {

using test_support::readFile;
using test_support::TempDirTest;
using test_support::writeFile;

namespace fs = std::filesystem;

class TestDirectoryTest : public TempDirTest {
 protected:
  // Here the temporary directory itself is the problem folder, with no subfolder in between.
  const fs::path& problem() const { return dir(); }
  fs::path testDir() const { return problem() / ".velmoproblem" / "test"; }
  std::vector<std::string> testDirNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testDir()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Refreshes first, so each call returns the list for the files and the report as they stand at
  // that moment.
  std::string refreshedList() {
    refreshTestDirectory(problem());
    return readFile(testDir() / "testList.txt");
  }
};

TEST_F(TestDirectoryTest, RefreshCopiesInputsAndOutputsAndRemovesStaleFiles) {
  writeFile(problem() / "case1.in", "1 2\n");
  writeFile(problem() / "case1.out", "3\n");
  writeFile(problem() / "case2.in", "5 6\n");
  writeFile(problem() / "x.skip", "");
  writeFile(problem() / "a.b.in", "a\n");
  writeFile(problem() / "a.b.out", "b\n");
  writeFile(problem() / "notes.txt", "not a test");
  fs::create_directories(testDir());
  // old.etalon has no source in the problem folder, and the case1.out here is a program's output,
  // not the expected one; both must be gone after the refresh.
  writeFile(testDir() / "old.etalon", "stale");
  writeFile(testDir() / "case1.out", "program output of the last run");
  writeFile(testDir() / "report.txt", "case2 failed Expected 11\ncase1 OK\n");
  writeFile(testDir() / "velmoExe.txt", "old path\n");

  refreshTestDirectory(problem());

  // Neither notes.txt nor the marker x.skip is copied, and the .out files arrive as .etalon only.
  EXPECT_EQ(testDirNames(),
            (std::vector<std::string>{"a.b.etalon", "a.b.in", "case1.etalon", "case1.in",
                                      "case2.in", "report.txt", "testList.txt", "velmoExe.txt"}));
  // case2 failed in the report and comes first; a and case1 follow by name. The input a.b.in is
  // listed under its base name a, though its copies keep the full name.
  EXPECT_EQ(readFile(testDir() / "testList.txt"), "case2 Run\na Run\ncase1 Run\n");
  EXPECT_EQ(readFile(testDir() / "case1.in"), "1 2\n");
  EXPECT_EQ(readFile(testDir() / "case1.etalon"), "3\n");
  EXPECT_EQ(readFile(testDir() / "a.b.in"), "a\n");
  EXPECT_EQ(readFile(testDir() / "a.b.etalon"), "b\n");
  EXPECT_EQ(readFile(testDir() / "report.txt"), "case2 failed Expected 11\ncase1 OK\n");
  // The old path is replaced by that of the running executable, here the test binary, with no line
  // feed after it.
  EXPECT_EQ(readFile(testDir() / "velmoExe.txt"), fs::read_symlink("/proc/self/exe").string());
}

// Each case gives a report and the list it must lead to for the same three inputs. Tests that
// failed or ended in error form the first group, the others the second, and names are sorted
// within each group. So "c error, b failed" gives b, c, a: the order of the report's lines does
// not carry over.
TEST_F(TestDirectoryTest, FailedTestsFirstThenByteOrderOfNames) {
  struct Case {
    std::string report;
    std::string expectedList;
  };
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
  writeFile(problem() / "c.in", "");
  writeFile(problem() / "a.in", "");
  writeFile(problem() / "b.in", "");
  fs::create_directories(testDir());
  // The cases share one directory. The refresh keeps report.txt, so each round has to overwrite
  // it.
  for (const Case& c : cases) {
    writeFile(testDir() / "report.txt", c.report);
    EXPECT_EQ(refreshedList(), c.expectedList) << c.report;
  }
}

// A marker may be named after the base name or after the whole input file: Big.skip and
// case2.in.skip both work.
TEST_F(TestDirectoryTest, SkipMarkersAndDuplicateNames) {
  writeFile(problem() / "case10.in", "");
  writeFile(problem() / "case2.in", "");
  writeFile(problem() / "case2.in.skip", "");
  writeFile(problem() / "Big.in", "");
  writeFile(problem() / "Big.skip", "");
  writeFile(problem() / "ghost.skip", "");
  writeFile(problem() / "d.in", "");
  writeFile(problem() / "d.x.in", "");
  const std::string list = refreshedList();
  // Byte order puts the capital B before small letters and case10 before case2, since '1' is less
  // than '2'. ghost.skip has no input and adds no line, while d.in and d.x.in share the base name
  // d and give two.
  EXPECT_EQ(list, "Big Skip\ncase10 Run\ncase2 Skip\nd Run\nd Run\n");

  fs::remove(problem() / "case2.in.skip");
  fs::remove(problem() / "d.x.in");
  EXPECT_EQ(refreshedList(), "Big Skip\ncase10 Run\ncase2 Run\nd Run\n");
  // The copy made by the first refresh goes once its source is gone.
  EXPECT_FALSE(fs::exists(testDir() / "d.x.in"));
}

// The temporary directory starts without .velmoproblem, so the refresh has to create both levels.
TEST_F(TestDirectoryTest, EmptyProblemGetsAnEmptyListAndTheMissingDirectories) {
  refreshTestDirectory(problem());
  EXPECT_EQ(testDirNames(), (std::vector<std::string>{"testList.txt", "velmoExe.txt"}));
  EXPECT_EQ(fs::file_size(testDir() / "testList.txt"), 0u);
}

TEST_F(TestDirectoryTest, CopiesKeepThePermissionBits) {
  writeFile(problem() / "run.in", "x");
  writeFile(problem() / "run.out", "y");
  fs::permissions(problem() / "run.in", fs::perms(0750));
  fs::permissions(problem() / "run.out", fs::perms(0604));
  refreshTestDirectory(problem());
  EXPECT_EQ(fs::status(testDir() / "run.in").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(testDir() / "run.etalon").permissions(), fs::perms(0604));
}

// Runs once for an input and once for an output, as both kinds are copied.
TEST_F(TestDirectoryTest, EntriesThatAreNoRegularFilesFailTheRefreshWithoutWaiting) {
  for (const char* name : {"x.in", "y.out"}) {
    SCOPED_TRACE(name);
    const fs::path entry = problem() / name;
    fs::create_directory(entry);
    EXPECT_THROW(refreshTestDirectory(problem()), util::IoError);
    // The directory must go first, or mkfifo would fail because the name is taken.
    fs::remove(entry);
    // A named pipe: opening it for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    try {
      refreshTestDirectory(problem());
      ADD_FAILURE() << "the refresh copied a named pipe";
    } catch (const util::IoError& error) {
      // The error has to name the entry, so that the user can find it.
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
    fs::remove(entry);
  }
}

// Names the test list could not carry, or whose copies the file system could
// not hold, are left out with a warning each; the other tests go on.
TEST_F(TestDirectoryTest, UnusableNamesAreLeftOutWithAWarningEach) {
  // Both fit the 255-byte limit; their copies, <name>.etalon, would not.
  const std::string longInput = std::string(252, 'i') + ".in";
  // 251 bytes and ".out" make exactly 255, but with ".etalon" the copy would need 258. For the
  // input above it is 252 + 7 = 259.
  const std::string longOutput = std::string(251, 'o') + ".out";
  for (const std::string& name :
       {std::string("caf\xE9.in"), std::string("caf\xE9.out"), std::string("a b.in"),
        std::string("a\u3000b.in"), longInput, longOutput}) {
    writeFile(problem() / name, "1");
  }
  writeFile(problem() / "ok.in", "1");
  writeFile(problem() / "ok.out", "2");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(refreshedList(), "ok Run\n");
  std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testDirNames(),
            (std::vector<std::string>{"ok.etalon", "ok.in", "testList.txt", "velmoExe.txt"}));
  // The byte 0xE9 is shown by its decimal value, 233, after a backslash. The long input and the
  // long output get different reasons, because the output is judged by its own copy alone.
  for (const std::string& line :
       {std::string(
            "Warning: leaving out test file \"caf\\233.in\": its name is not valid UTF-8\n"),
        std::string("Warning: leaving out test file \"a b.in\": its test name holds white space\n"),
        "Warning: leaving out test file \"" + longInput +
            "\": the names of its test's files would be too long\n",
        "Warning: leaving out test file \"" + longOutput +
            "\": the name of its copy as expected output would be too long\n"}) {
    EXPECT_NE(warnings.find(line), std::string::npos) << line << "\nin\n" << warnings;
  }
  // One line feed for each of the six unusable names, so no file is reported twice and ok.in and
  // ok.out cause no warning.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 6) << warnings;
}

TEST_F(TestDirectoryTest, SubdirectoryInTheTestDirectoryFailsEveryRefresh) {
  writeFile(problem() / "a.in", "");
  fs::create_directories(testDir() / "sub");
  // The failed refresh leaves the subdirectory in place, so a second try fails the same way. The
  // list is not written in either.
  EXPECT_THROW(refreshTestDirectory(problem()), util::IoError);
  EXPECT_THROW(refreshTestDirectory(problem()), util::IoError);
  EXPECT_FALSE(fs::exists(testDir() / "testList.txt"));
}

}  // namespace
}  // namespace velmo::sample_tests
