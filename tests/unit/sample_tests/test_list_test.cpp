/*
 * Tests reading and writing testList.txt, which holds one line per test with a name and the word
 * Run or Skip. Writing is strict and reading lenient about blanks, line ends and brackets, but a
 * line must have exactly two words. The word itself is interpreted later, when state() is called.
 */
#include "velmo/sample_tests/test_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/temp_dir.h"
#include "velmo/util/own_folder.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDir;

TEST(TestListTest, WritesOneLinePerTest) {
  EXPECT_EQ(showTestListLine("case1", TestState::Skip), "case1 Skip\n");
  EXPECT_EQ(serializeTestList({}), "");
  EXPECT_EQ(serializeTestList({{"b", TestState::Run}, {"a", TestState::Skip}}), "b Run\na Skip\n");
}

// Brackets around a word are dropped, however deep, and repeated tests stay separate entries.
TEST(TestListTest, ReadsTolerantly) {
  struct {
    std::string text;
    TestList list;
  } cases[] = {
      {"", {}},
      {"case1 Run", {{"case1", TestState::Run}}},
      {"a Run\r\nb Skip\r\n", {{"a", TestState::Run}, {"b", TestState::Skip}}},
      {"  a \t Run  \nb\tSkip\n", {{"a", TestState::Run}, {"b", TestState::Skip}}},
      {"a (Run)\nb ((Skip))\n", {{"a", TestState::Run}, {"b", TestState::Skip}}},
      {"a Run\na Run\n", {{"a", TestState::Run}, {"a", TestState::Run}}},
  };
  for (const auto& c : cases) {
    Result<TestList> list = readTestList(c.text);
    ASSERT_TRUE(list) << c.text;
    EXPECT_EQ(*list, c.list) << c.text;
  }
}

// Blank lines count as corrupted too. An empty text is a valid empty list, but a single line feed
// is not.
TEST(TestListTest, RejectsLinesWithoutExactlyTwoWords) {
  for (const char* text : {"\n", "a Run\n\nb Run\n", "a\n", "a Run extra\n", "a Run\n   \n"}) {
    Result<TestList> list = readTestList(text);
    ASSERT_FALSE(list) << text;
    EXPECT_EQ(list.error(), "Corrupted testList file");
  }
}

TEST(TestListTest, UnknownStateFailsOnlyWhenAsked) {
  Result<TestList> list = readTestList("a run\nb Run\n");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[0].stateWord(), "run");
  // "run" in small letters is stored as read and throws only here, leaving the other entries
  // usable.
  EXPECT_THROW((*list)[0].state(), std::runtime_error);
  EXPECT_EQ((*list)[1].state(), TestState::Run);
}

TEST(TestListTest, FileRoundTripAndMissingFiles) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "testList.txt";
  EXPECT_TRUE(readTestListFile(path).empty());
  std::filesystem::create_directory(path);
  // A directory in the file's place reads as an empty list, just like a missing file.
  EXPECT_TRUE(readTestListFile(path).empty());
  std::filesystem::remove(path);

  TestList list{{"case1", TestState::Run}, {"case2", TestState::Skip}};
  writeTestList(util::OwnFolder(dir.path(), {}), list);
  EXPECT_EQ(dir.read("testList.txt"), "case1 Run\ncase2 Skip\n");
  EXPECT_EQ(readTestListFile(path), list);

  // Writing an empty list must replace the old lines, not leave the file as it was.
  writeTestList(util::OwnFolder(dir.path(), {}), {});
  EXPECT_EQ(dir.read("testList.txt"), "");

  dir.write("testList.txt", "a b c\n");
  try {
    readTestListFile(path);
    FAIL() << "a corrupted list was read";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Corrupted testList file");
  }
}

}  // namespace
}  // namespace velmo::sample_tests
