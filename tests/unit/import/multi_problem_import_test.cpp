#include "velmo/import/multi_problem_import.h"

#include <gmock/gmock.h>

#include <map>
#include <mutex>

#include "support/problems_fixture.h"
#include "velmo/types/problem_type_text.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Problem parsers over a table of pages: "https://j/<id>" parses into the
// problem <id>, a URL without a page fails with "no page <url>".
class ParseProblemsTest : public test_support::ProblemsFixture {
 protected:
  void SetUp() override {
    ProblemsFixture::SetUp();
    parsers_.push_back({[](std::string_view url) { return url.starts_with("https://j/"); },
                        [this](std::string_view url) -> Result<types::ParsedProblem> {
                          std::lock_guard<std::mutex> guard(mutex_);
                          fetched_.emplace_back(url);
                          if (!pages_.count(std::string(url)))
                            return unexpected("no page " + std::string(url));
                          const std::string id = pages_.at(std::string(url));
                          return types::ParsedProblem{
                              {id, id, *types::parseProblemType("file,stdin,stdout")},
                              {{"in\n", "out\n"}}};
                        }});
  }

  void page(const std::string& id) { pages_["https://j/" + id] = id; }

  std::string import(const std::vector<std::string>& urls, std::size_t groupSize = 2) {
    ::testing::internal::CaptureStdout();
    std::string error = run([&](config::Context& context) {
      parseProblems(context, groupSize, urls, parsers_, features_.table());
    });
    printed_ = ::testing::internal::GetCapturedStdout();
    return error;
  }

  std::vector<types::ProblemParser> parsers_;
  std::map<std::string, std::string> pages_;
  std::mutex mutex_;
  std::vector<std::string> fetched_;
  std::string printed_;
};

TEST_F(ParseProblemsTest, SavesFromTheLastUrlToTheFirstWhichEndsActive) {
  for (const char* id : {"a", "b", "c"}) page(id);
  EXPECT_EQ(import({"https://j/a", "https://j/b", "https://j/c"}), "");
  EXPECT_EQ(printed_,
            "Problem successfully parsed into folder c\n"
            "Problem successfully parsed into folder b\n"
            "Problem successfully parsed into folder a\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: a\n\n");
  EXPECT_EQ(read(dir("b") / "case1.in"), "in\n");
}

TEST_F(ParseProblemsTest, FailuresAreReportedTogetherInSavingOrder) {
  page("a");
  page("c");
  pages_["https://j/dup"] = "a";
  fs::create_directories(dir("c"));
  const std::string error = import(
      {"https://j/a", "https://j/missing", "https://nowhere/x", "https://j/c", "https://j/dup"});
  EXPECT_EQ(error,
            "Some problems failed to parse.\n"
            "https://j/c: Problem directory already exists: " +
                (root_ / "c").string() +
                "\n"
                "https://nowhere/x: Couldn't find problem parser for URL: https://nowhere/x\n"
                "https://j/missing: no page https://j/missing\n"
                "https://j/a: Problem directory already exists: " +
                (root_ / "a").string() + "\n");
  // The problem of the later URL was saved and stays with its files, but
  // the command failed: the active problem is the one before it.
  EXPECT_EQ(printed_, "Problem successfully parsed into folder a\n");
  EXPECT_EQ(read(dir("a") / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n\n");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: \n");
  EXPECT_THAT(fetched_, ::testing::UnorderedElementsAre("https://j/a", "https://j/missing",
                                                        "https://j/c", "https://j/dup"));
}

// The links come from a page: a terminal must not read them as controls. (A
// parser escapes its own errors; this fake one does not.)
TEST_F(ParseProblemsTest, FailedUrlsAreShownWithTheirControlsEscaped) {
  pages_["https://j/a\x1b[31m"] = "a";
  fs::create_directories(dir("a"));
  EXPECT_EQ(import({"https://j/a\x1b[31m", "https://j/\x1b]0;t\x07", "https://nowhere/\u009b"}),
            "Some problems failed to parse.\n"
            "https://nowhere/\\u009b: Couldn't find problem parser for URL: "
            "https://nowhere/\\u009b\n"
            "https://j/\\x1b]0;t\\x07: no page https://j/\x1b]0;t\x07\n"
            "https://j/a\\x1b[31m: Problem directory already exists: " +
                (root_ / "a").string() + "\n");
}

TEST_F(ParseProblemsTest, FailedSaveForgetsItsConfigurationChanges) {
  page("a");
  page("b");
  features_.failingCall = "beta.created(a)";
  EXPECT_EQ(import({"https://j/a", "https://j/b"}),
            "Some problems failed to parse.\nhttps://j/a: beta.created(a) failed\n");
  // b was saved; a's save failed after making a active in memory, which was
  // undone. The command failed, so no activation reaches the disk.
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: \n");
  EXPECT_TRUE(fs::exists(dir("b") / "b.cpp"));
}

TEST_F(ParseProblemsTest, NoUrlsDoNothing) {
  EXPECT_EQ(import({}), "");
  EXPECT_EQ(printed_, "");
  EXPECT_THAT(fetched_, IsEmpty());
}

TEST(FetchAndParseProblemTest, UnknownUrlIsAnErrorWithoutDownload) {
  EXPECT_EQ(fetchAndParseProblem("https://nowhere/1").error(),
            "Couldn't find problem parser for URL: https://nowhere/1");
}

}  // namespace
}  // namespace velmo::import
