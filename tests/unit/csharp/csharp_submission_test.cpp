/*
 * Runs inlineCSharp on small workspaces on disk and checks the submission.cs it leaves in the
 * problem's directory and in the workspace root. A stream problem's submission is the solution
 * followed by main.cs, a topcoder problem's is the solution alone. Each test writes its input
 * files first, makes the submission and reads both copies back. The failure tests check that an
 * exception leaves what was there before.
 */
#include "velmo/csharp/csharp_submission.h"

#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/util/io_error.h"

namespace velmo::csharp {
namespace {

namespace fs = std::filesystem;

using CSharpSubmissionTest = test_support::WorkspaceFixture;

TEST_F(CSharpSubmissionTest, StreamSubmissionIsSolutionThenMainInBothPlaces) {
  struct Case {
    std::string solution;
    std::string main;
    std::string submission;
  };
  const Case cases[] = {
      {"class Solution {}\n", "class VelmoConstants {}\n",
       "class Solution {}\nclass VelmoConstants {}\n"},
      // A solution ending in a comment must not swallow main.cs's first line.
      {"class Solution {} // done", "class VelmoConstants {}\n",
       "class Solution {} // done\nclass VelmoConstants {}\n"},
      // main.cs goes in unchanged, its byte-order mark and carriage returns too.
      {"s\r\n", "\xEF\xBB\xBFm\r\n", "s\r\n\xEF\xBB\xBFm\r\n"},
      {"no line feed", "", "no line feed"},
      {"", "m", "m"},
      // The solution is copied byte for byte, UTF-8 or not.
      {"bad \xFF byte\n", "m\n", "bad \xFF byte\nm\n"},
  };
  for (const Case& c : cases) {
    // The problem starts afresh in each case, while the root copy of the case before is not
    // removed here and has to be replaced.
    fs::remove_all(dir());
    makeProblem("p", "file,stdin,stdout");
    write(dir() / "p.cs", c.solution);
    write(dir() / "main.cs", c.main);
    // At 1000 bytes the old submission is longer than any expected one, so a write that did not
    // truncate the file would leave x bytes at its end.
    write(dir() / "submission.cs", std::string(1000, 'x'));
    config::Context context(root_);
    inlineCSharp(context, "p");
    // A second run must give the same bytes again, not add to the first run's output.
    inlineCSharp(context, "p");
    EXPECT_EQ(read(dir() / "submission.cs"), c.submission);
    EXPECT_EQ(read(root_ / "submission.cs"), c.submission);
  }
}

TEST_F(CSharpSubmissionTest, TopcoderSubmissionIsTheSolutionAloneWithItsPermissions) {
  makeProblem("a.b", "topcoder,C,f:int");
  write(dir("a.b") / "a.b.cs", "public class C {} // end");
  // The byte 0xFF never occurs in UTF-8, and a stream problem with such a main.cs is refused, so
  // success here shows that the file plays no part.
  write(dir("a.b") / "main.cs", "\xFF not read");
  // A newly created file does not normally have execute bits, so finding 0755 on both copies shows
  // that the mode came from the solution.
  fs::permissions(dir("a.b") / "a.b.cs", fs::perms(0755));
  config::Context context(root_);
  inlineCSharp(context, "a.b");
  EXPECT_EQ(read(dir("a.b") / "submission.cs"), "public class C {} // end");
  EXPECT_EQ(read(root_ / "submission.cs"), "public class C {} // end");
  EXPECT_EQ(fs::status(dir("a.b") / "submission.cs").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(root_ / "submission.cs").permissions(), fs::perms(0755));
}

TEST_F(CSharpSubmissionTest, RootCopyHoldsTheProblemMadeLast) {
  makeProblem("a", "topcoder,C,f:int");
  makeProblem("b", "topcoder,C,f:int");
  write(dir("a") / "a.cs", "A");
  write(dir("b") / "b.cs", "B");
  config::Context context(root_);
  inlineCSharp(context, "a");
  inlineCSharp(context, "b");
  EXPECT_EQ(read(dir("a") / "submission.cs"), "A");
  EXPECT_EQ(read(root_ / "submission.cs"), "B");
}

TEST_F(CSharpSubmissionTest, FailuresLeaveEarlierSubmissionsAsTheyWere) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "submission.cs", "old");
  write(root_ / "submission.cs", "old root");
  {
    // main.cs missing, then main.cs not UTF-8: both read before anything is written.
    write(dir() / "p.cs", "solution");
    config::Context context(root_);
    EXPECT_THROW(inlineCSharp(context, "p"), util::IoError);
    // The kind of exception tells the causes apart: a file that cannot be read gives IoError, one
    // that is read but not UTF-8 gives CommandError.
    write(dir() / "main.cs", "bad \xFF byte");
    EXPECT_THROW(inlineCSharp(context, "p"), config::CommandError);
  }
  {
    // The solution missing.
    fs::remove(dir() / "p.cs");
    // With main.cs valid again, only the missing solution can cause the failure.
    write(dir() / "main.cs", "m");
    config::Context context(root_);
    EXPECT_THROW(inlineCSharp(context, "p"), util::IoError);
  }
  EXPECT_EQ(read(dir() / "submission.cs"), "old");
  EXPECT_EQ(read(root_ / "submission.cs"), "old root");
}

TEST_F(CSharpSubmissionTest, SolutionThatIsTheSubmissionItselfIsNeverOverwritten) {
  // With this problem name the solution and the output in the problem's directory are the same
  // path, submission.cs.
  makeProblem("submission", "file,stdin,stdout");
  write(dir("submission") / "submission.cs", "mine");
  write(dir("submission") / "main.cs", "m");
  config::Context context(root_);
  EXPECT_THROW(inlineCSharp(context, "submission"), util::IoError);
  EXPECT_EQ(read(dir("submission") / "submission.cs"), "mine");
  // The root path would not collide, yet nothing may be written there either once the call fails.
  EXPECT_FALSE(fs::exists(root_ / "submission.cs"));
}

}  // namespace
}  // namespace velmo::csharp
