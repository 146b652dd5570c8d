/*
 * Tests the text form of report.txt, where each line holds a test name, a status word and, for
 * failed and error, a message. Reading does not reject a file: a line it cannot interpret becomes
 * an error entry for the test named by its first word. The tests cover both directions, the
 * wording shown to users, and absent files.
 */
#include "velmo/sample_tests/test_report.h"

#include <gtest/gtest.h>

#include "printers.h"
#include "support/temp_dir.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDir;

using R = ComparisonResult;

TEST(TestReportTest, WritesStatusTexts) {
  TestReport report{{"a", R::success()},       {"b", R::ran()},
                    {"c", R::etalonUnknown()}, {"d", R::skipped()},
                    {"e", R::failed("")},      {"f", R::failed("x y")},
                    {"g", R::error("")},       {"h", R::error("Line 1: Expected 2 line(s)")}};
  // An empty message still leaves the space after the status word, as in "e failed ". Reading it
  // back gives the empty message again.
  EXPECT_EQ(serializeTestReport(report),
            "a OK\nb ran\nc unknown\nd skipped\ne failed \nf failed x y\ng error \n"
            "h error Line 1: Expected 2 line(s)\n");
  EXPECT_EQ(deserializeTestReport(serializeTestReport(report)), report);
}

// Blank lines are skipped. Message words are joined by single spaces, so "a    b  " comes back as
// "a b". Status words are case-sensitive, and those without a message must end the line.
TEST(TestReportTest, ReadsEveryLineIntoAnEntry) {
  struct {
    std::string text;
    TestReport report;
  } cases[] = {
      {"", {}},
      {"\n  \t\n\r\n", {}},
      {"a OK\r\n\nb ran\r\n", {{"a", R::success()}, {"b", R::ran()}}},
      {"a skipped\nb unknown", {{"a", R::skipped()}, {"b", R::etalonUnknown()}}},
      {"a failed", {{"a", R::failed("")}}},
      {"a error unknown test status", {{"a", R::error("unknown test status")}}},
      {"a error   a    b  ", {{"a", R::error("a b")}}},
      {"a", {{"a", R::error("Corrupted report file")}}},
      {"a OK more", {{"a", R::error("Corrupted report file")}}},
      {"a ran more", {{"a", R::error("Corrupted report file")}}},
      {"a ok", {{"a", R::error("Corrupted report file")}}},
      {"a Passed", {{"a", R::error("Corrupted report file")}}},
      {"a OK\na failed x", {{"a", R::success()}, {"a", R::failed("x")}}},
  };
  for (const auto& c : cases) EXPECT_EQ(deserializeTestReport(c.text), c.report) << c.text;
}

// Line feeds in a message are not escaped. The second line is read as a test called "second"
// without a status, so such a message does not survive the round trip.
TEST(TestReportTest, MessagesWithLineFeedsSpillIntoEntries) {
  TestReport written{{"a", R::error("first\nsecond")}};
  EXPECT_EQ(deserializeTestReport(serializeTestReport(written)),
            (TestReport{{"a", R::error("first")}, {"second", R::error("Corrupted report file")}}));
}

// A failure gets the prefix "failed: " even without a message, while an error shows its message
// alone, which may be empty.
TEST(TestReportTest, DescribesResults) {
  EXPECT_EQ(describeResult(R::failed("")), "failed: ");
  EXPECT_EQ(describeResult(R::failed("bad")), "failed: bad");
  EXPECT_EQ(describeResult(R::error("")), "");
  EXPECT_EQ(describeResult(R::error("Test was not run")), "Test was not run");
  EXPECT_EQ(describeResult(R::etalonUnknown()), "unknown");
  EXPECT_EQ(describeResult(R::success()), "OK");
  EXPECT_EQ(describeResult(R::ran()), "ran");
  EXPECT_EQ(describeResult(R::skipped()), "skipped");
}

TEST(TestReportTest, StatusWordsOfEveryOutcome) {
  using Kind = R::Kind;
  const std::pair<Kind, std::string_view> cases[] = {
      {Kind::Success, "OK"},      {Kind::Ran, "ran"},       {Kind::EtalonUnknown, "unknown"},
      {Kind::Skipped, "skipped"}, {Kind::Failed, "failed"}, {Kind::Error, "error"},
  };
  for (const auto& [kind, word] : cases) EXPECT_EQ(statusWord(kind), word);
}

TEST(TestReportTest, MissingFileOrDirectoryIsAnEmptyReport) {
  TempDir dir;
  EXPECT_TRUE(readTestReport(dir.path() / "report.txt").empty());
  // A directory under the report's name counts as no report, not as an error.
  std::filesystem::create_directory(dir.path() / "report.txt");
  EXPECT_TRUE(readTestReport(dir.path() / "report.txt").empty());
  dir.write("other.txt", "a OK\n");
  EXPECT_EQ(readTestReport(dir.path() / "other.txt"), (TestReport{{"a", R::success()}}));
}

}  // namespace
}  // namespace velmo::sample_tests
