/*
 * Covers the rules that connect file names with tests: splitting a name into base name and
 * extensions, picking inputs and skip markers, naming the expected output, and rejecting names
 * that cannot be used. It also checks the text form of the executable's path and cleanTestDir,
 * which empties the test directory except for three files. The name functions work on plain
 * values; just the cleaning tests need a temporary directory.
 */
#include "velmo/sample_tests/test_file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDirTest;

namespace fs = std::filesystem;

TEST(SplitFileNameTest, LeadingDotsNeverStartAnExtension) {
  struct Case {
    std::string name;
    std::string baseName;
    std::vector<std::string> extensions;
  };
  // Two dots in a row or a dot at the end give an empty extension, which is kept: "a.in." ends in
  // "" and is therefore no input.
  const Case cases[] = {
      {"case1.in", "case1", {"in"}},
      {"a.b.in", "a", {"b", "in"}},
      {"a..in", "a", {"", "in"}},
      {".a.in", ".a", {"in"}},
      {".in", ".in", {}},
      {"a.in.", "a", {"in", ""}},
      {"in", "in", {}},
      {"case1.in.skip", "case1", {"in", "skip"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    FileNameParts parts = splitFileName(c.name);
    EXPECT_EQ(parts.baseName, c.baseName) << c.name;
    EXPECT_EQ(parts.extensions, c.extensions) << c.name;
  }
}

TEST(TestNameSelectionTest, SelectsByExactLastExtension) {
  // Extensions are matched by case and by the last one alone, so a.IN, a.in. and x.in.bak are no
  // inputs and case1.in.skip is a marker. Results keep the order of the entries, and a.b.in and
  // a.in both yield a without being merged.
  const std::vector<fs::path> entries = {"p/case1.in", "p/a.b.in", "p/a.IN",   "p/a.in.",
                                         "p/.in",      "p/a.in",   "p/x.skip", "p/case1.in.skip",
                                         "p/x.in.bak", "p/b.out"};
  EXPECT_EQ(listTestInputs(entries), (std::vector<std::string>{"case1", "a", "a"}));
  EXPECT_EQ(listSkipMarkers(entries), (std::vector<std::string>{"x", "case1"}));
}

// Just the last extension is replaced.
TEST(TestNameSelectionTest, ExpectedOutputKeepsEveryEarlierExtension) {
  EXPECT_EQ(expectedOutputName("case1.out"), "case1.etalon");
  EXPECT_EQ(expectedOutputName("a.b.out"), "a.b.etalon");
  EXPECT_EQ(expectedOutputName(".x.out"), ".x.etalon");
}

TEST(UnusableTestFileNameTest, OnlyInputsAndOutputsTheListAndTheDirectoryCanHold) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"case1.in", std::nullopt},
      {"caf\xC3\xA9.in", std::nullopt},
      {"notes t\xE9.txt", std::nullopt},  // neither kind: not judged
      {"a b.skip", std::nullopt},
      {"a b.c.out", std::nullopt},  // an output's base name is never listed
      {"caf\xE9.in", "its name is not valid UTF-8"},
      {"x.\xE9.out", "its name is not valid UTF-8"},
      {"a b.in", "its test name holds white space"},
      {"a\tb.c.in", "its test name holds white space"},
      {"a\xC2\xA0"
       "b.in",
       "its test name holds white space"},
      {"a.b\xC2\xA0"
       "c.in",
       std::nullopt},  // the test is called a
      // A limit of 40 leaves 20 bytes once a temporary name has added its own.
      {std::string(13, 'n') + ".in", std::nullopt},
      {std::string(14, 'n') + ".in", "the names of its test's files would be too long"},
      {"n." + std::string(15, 'e') + ".in", std::nullopt},  // n.etalon is short
      {"n." + std::string(16, 'e') + ".in", "the names of its test's files would be too long"},
      {std::string(13, 'n') + ".out", std::nullopt},
      {std::string(14, 'n') + ".out", "the name of its copy as expected output would be too long"},
  };
  // With 20 bytes to spend, 13 letters and ".etalon" fit exactly and 14 do not, even though 14
  // letters and ".in" take 17. An input's own full name counts too: "n.", 15 letters and ".in"
  // make 20, one more letter 21.
  for (const auto& [name, reason] : cases)
    EXPECT_EQ(unusableTestFileName(name, 40), reason) << name;
  // The file system's own limit alone is no room at all.
  EXPECT_EQ(unusableTestFileName("a.in", 20), "the names of its test's files would be too long");
}

TEST(ExecutablePathTextTest, UndecodableBytesBecomeReplacementCharacters) {
  EXPECT_EQ(executablePathText("/usr/bin/velmo"), "/usr/bin/velmo");
  EXPECT_EQ(executablePathText("/opt/вел/velmo"), "/opt/вел/velmo");
  // The lone 0xFF becomes one replacement character. ED A0 80 would encode a surrogate, which
  // UTF-8 forbids, and gives three, one for each byte.
  EXPECT_EQ(executablePathText("/a\xff"
                               "b/\xed\xa0\x80"),
            "/a\xEF\xBF\xBD"
            "b/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

class CleanTestDirTest : public TempDirTest {
 protected:
  fs::path touch(const std::string& name) { return write(name, name); }
};

// Names must match exactly, including case, so TestList.txt and report.txt.bak go. A kept name is
// not looked at further: report.txt is a directory here and causes no error.
TEST_F(CleanTestDirTest, KeepsOnlyTheThreeNamesWhateverTheyAre) {
  fs::create_directory(dir() / "report.txt");
  for (const char* name : {"testList.txt", "velmoExe.txt", "TestList.txt", "report.txt.bak",
                           ".velmoExe.txt", "case1.etalon", "case1.out"}) {
    touch(name);
  }
  cleanTestDir(util::OwnFolder(dir(), {}),
               {"testList.txt", "report.txt", "velmoExe.txt", "TestList.txt", "report.txt.bak",
                ".velmoExe.txt", "case1.etalon", "case1.out"});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"report.txt", "testList.txt", "velmoExe.txt"}));
}

TEST_F(CleanTestDirTest, SubdirectoryStopsTheCleaningAtThatEntry) {
  fs::create_directory(dir() / "sub");
  touch("a.in");
  touch("b.in");
  // Entries are handled in the order given. a.in is already deleted when sub raises the error,
  // b.in is not reached, and nothing is restored.
  EXPECT_THROW(cleanTestDir(util::OwnFolder(dir(), {}), {"a.in", "sub", "b.in"}), util::IoError);
  EXPECT_FALSE(fs::exists(dir() / "a.in"));
  EXPECT_TRUE(fs::is_directory(dir() / "sub"));
  EXPECT_TRUE(fs::exists(dir() / "b.in"));
}

}  // namespace
}  // namespace velmo::sample_tests
