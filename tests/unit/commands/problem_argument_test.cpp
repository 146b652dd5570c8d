/*
 * Checks the trimming of a typed problem argument, the lookup that turns an id into a problem
 * folder, and the path containment test. The two pure functions run on literal values. The lookup
 * runs on a real directory tree, with a sibling of the root as the target that links and parent
 * paths try to reach.
 */
#include "velmo/commands/problem_argument.h"

#include <gtest/gtest.h>

#include "support/workspace_fixture.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

TEST(TrimSeparatorsTest, RemovesOuterSlashesAndBackslashesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"A", "A"},     {"A/", "A"},       {"/A", "A"},     {"\\A\\", "A"},  {"//\\A/\\/", "A"},
      {"a/b", "a/b"}, {"/a\\b/", "a\\b"}, {"/", ""},       {"\\/", ""},     {"", ""},
      {" a ", " a "},
  };
  for (const auto& [argument, trimmed] : cases) EXPECT_EQ(trimSeparators(argument), trimmed);
}

class FindProblemDirectoryTest : public test_support::WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    makeProblem("p", "file,stdin,stdout");
    makeProblem("group/inner", "file,stdin,stdout");
    // A directory has the marker's name here, so a bare existence check would wrongly accept
    // dironly.
    fs::create_directories(dir("dironly") / "problem.ini");
    fs::create_directories(dir("noini") / ".velmoproblem");
    // Appending to the root's text gives a sibling that shares its string prefix but lies outside
    // it.
    outside_ = root_.string() + "_outside";
    fs::create_directories(outside_ / "x");
    write(outside_ / "x" / "problem.ini", "");
    fs::create_directory_symlink(outside_ / "x", dir("escape"));
    fs::create_directory_symlink(dir("p"), dir("alias"));
    // Makes the root itself look like a problem, so "p/.." and "" must be refused for where they
    // lead, not for a missing problem.ini.
    write(root_ / "problem.ini", "");
  }
  void TearDown() override {
    fs::remove_all(outside_);
    WorkspaceFixture::TearDown();
  }
  fs::path outside_;
};

TEST_F(FindProblemDirectoryTest, AcceptsOnlyProblemsInsideTheWorkspace) {
  const std::string outsideName = "../" + outside_.filename().string() + "/x";
  // alias and escape are both links; the folder they lead to decides the result.
  const std::pair<std::string, bool> cases[] = {
      {"p", true},
      {"group/inner", true},
      {"group\\..\\p", false},
      {"alias", true},
      {"missing", false},
      {"dironly", false},
      {"noini", false},
      {"escape", false},
      {outsideName, false},
      {"p/..", false},
      {"./p", false},
      {"", false},
  };
  for (const auto& [id, found] : cases) {
    EXPECT_EQ(findProblemDirectory(root_, id).has_value(), found) << id;
  }
}

TEST(IsWithinTest, ComparesWholeComponents) {
  EXPECT_TRUE(isWithin("/a/b/c", "/a/b"));
  EXPECT_TRUE(isWithin("/a/b", "/a/b"));
  // "/a/bc" starts with the text "/a/b", so a plain prefix test would fail here.
  EXPECT_FALSE(isWithin("/a/bc", "/a/b"));
  EXPECT_FALSE(isWithin("/a", "/a/b"));
  EXPECT_TRUE(isWithin("/a", "/"));
}

}  // namespace
}  // namespace velmo::commands
