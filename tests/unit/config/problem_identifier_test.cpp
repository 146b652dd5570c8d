#include "velmo/config/problem_identifier.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/workspace_fixture.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

struct IdCase {
  std::string id;
  bool accepted;
};

TEST(ProblemIdFromStateFileTest, NamesOneFolderDirectlyBelowTheRoot) {
  const IdCase cases[] = {
      {"A", true},        {"a b", true},
      {"a.b", true},      {"a\\b", true},
      {"", false},        {".", false},
      {"..", false},      {"a/b", false},
      {"/a", false},      {std::string("a\0b", 3), false},
      {"caf\xe9", false}, {"\xc3", false},
      {"café", true},
  };
  for (const IdCase& c : cases) EXPECT_EQ(isProblemIdFromStateFile(c.id), c.accepted) << c.id;
}

TEST(ProblemIdFromPageTest, NamesOneFolderThatSurvivesTheConfigurationFiles) {
  const IdCase cases[] = {
      {"A", true},
      {"a b", true},
      {"a.b", true},
      {"Задача", true},
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"a\tb", false},
      {"a\x7f", false},
      {" a", false},
      {"a ", false},
      {"a\u00a0", false},
      {"a%b", false},
      {std::string("a\0b", 3), false},
      {"caf\xe9", false},
      {"main", false},
      {"submission", false},
      {"submission2", true},
      {"gcjA. Sum", true},
      {"timus1000\n", false},
      {"\u3000a", false},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(isProblemIdFromPage(c.id), c.accepted) << c.id;
    EXPECT_EQ(isProblemIdFromRequest(c.id), c.accepted) << c.id;
  }
}

TEST(NewProblemIdFromCommandLineTest, AllowsAsciiLettersDigitsUnderscoreAndHyphen) {
  const IdCase cases[] = {
      {"abc_1-X", true}, {"", false},    {"main", false}, {"submission", false},
      {"Main", true},    {"a.b", false}, {"a b", false},  {"a/b", false},
      {"..", false},     {"é", false},   {"٣", false},    {"a\\b", false},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(isNewProblemIdFromCommandLine(c.id), c.accepted) << c.id;
  }
}

TEST(TrimProblemIdFromCommandLineTest, RemovesOuterSlashesAndBackslashesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"A", "A"},         {"A/", "A"},    {"/A", "A"},        {"\\A\\", "A"},
      {"//\\A/\\/", "A"}, {"a/b", "a/b"}, {"/a\\b/", "a\\b"}, {"/", ""},
      {"\\/", ""},        {"", ""},       {" a ", " a "},
  };
  for (const auto& [argument, trimmed] : cases) {
    EXPECT_EQ(trimProblemIdFromCommandLine(argument), trimmed);
  }
}

class FindProblemFromCommandLineTest : public test_support::WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    makeProblem("p", "file,stdin,stdout");
    makeProblem("group/inner", "file,stdin,stdout");
    fs::create_directories(dir("dironly") / "problem.ini");
    fs::create_directories(dir("noini") / ".velmoproblem");
    makeProblem("caf\xe9", "file,stdin,stdout");
    outside_ = root_.string() + "_outside";
    fs::create_directories(outside_ / "x");
    write(outside_ / "x" / "problem.ini", "");
    fs::create_directory_symlink(outside_ / "x", dir("escape"));
    fs::create_directory_symlink(dir("p"), dir("alias"));
    write(root_ / "problem.ini", "");
  }
  void TearDown() override {
    fs::remove_all(outside_);
    WorkspaceFixture::TearDown();
  }
  fs::path outside_;
};

TEST_F(FindProblemFromCommandLineTest, AcceptsOnlyProblemsInsideTheWorkspace) {
  const std::string outsideName = "../" + outside_.filename().string() + "/x";
  const IdCase cases[] = {
      {"p", true},          {"group/inner", true}, {"group\\..\\p", false}, {"alias", true},
      {"missing", false},   {"dironly", false},    {"noini", false},        {"escape", false},
      {outsideName, false}, {"p/..", false},       {"./p", false},          {"", false},
      {"caf\xe9", false},
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(findProblemFromCommandLine(root_, c.id).has_value(), c.accepted) << c.id;
  }
}

struct Case {
  std::string text;
  bool valid;
};

TEST(FileNameFromPageTest, IsAPlainNameInTheProblemFolder) {
  const Case cases[] = {
      {"input.txt", true},
      {"Input.TXT", true},
      {"a b.txt", true},
      {"вход.txt", true},
      {"in", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../in", false},
      {"a..b", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"a,b", false},
      {" input.txt", false},
      {"input.txt\n", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFileNameFromPage(c.text), c.valid) << c.text;
    EXPECT_EQ(isFileNameFromRequest(c.text), c.valid) << c.text;
  }
}

TEST(ProblemIdentifierTest, RequestNamesFollowThePageRules) {
  for (const char* text :
       {"TaskA", "a b", "../x", "a/b", "a\\b", "a,b", "a%b", " a", "", "..", "in.txt"}) {
    EXPECT_EQ(isProblemIdFromRequest(text), isProblemIdFromPage(text)) << text;
    EXPECT_EQ(isFileNameFromRequest(text), isFileNameFromPage(text)) << text;
  }
}

}  // namespace
}  // namespace velmo::config
