/*
 * inlineCppSimple is run in a prepared workspace, and the submission is read back from the problem
 * folder and from the root. A stream problem joins solution and main.cpp, while a Topcoder problem
 * takes the solution alone. When an input is missing or unreadable, the old submission must
 * survive and no root copy may appear.
 */
#include "velmo/cpp/simple_submission.h"

#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"
#include "velmo/util/io_error.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

using SimpleSubmissionTest = test_support::WorkspaceFixture;

TEST_F(SimpleSubmissionTest, StreamSubmissionIsSolutionThenMainInBothPlaces) {
  makeProblem("p", "file,stdin,stdout");
  // The solution ends without a newline and main.cpp starts with a byte order mark, so the
  // expected text shows that the bytes are joined with nothing added or dropped.
  write(dir() / "p.cpp", "int f() { return 1; }");
  write(dir() / "main.cpp", "\xEF\xBB\xBF#define VELMO_STDIN 1\nint main() {}\n");
  // The old files are longer than the new text, so any tail left by an overwrite without
  // truncation would show.
  write(dir() / "submission.cpp", std::string(1000, 'x'));
  write(root_ / "submission.cpp", std::string(1000, 'y'));
  // Both copies must take over the mode of the solution file.
  fs::permissions(dir() / "p.cpp", fs::perms(0755));

  config::Context context(root_);
  inlineCppSimple(context, "p");
  // The second run must give the same text, not append to the first result.
  inlineCppSimple(context, "p");

  const std::string expected =
      "int f() { return 1; }\xEF\xBB\xBF#define VELMO_STDIN 1\nint main() {}\n";
  EXPECT_EQ(read(dir() / "submission.cpp"), expected);
  EXPECT_EQ(read(root_ / "submission.cpp"), expected);
  EXPECT_EQ(fs::status(dir() / "submission.cpp").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(root_ / "submission.cpp").permissions(), fs::perms(0755));
}

TEST_F(SimpleSubmissionTest, TopcoderSubmissionIsTheSolutionAlone) {
  makeProblem("p", "topcoder,C,f:int");
  write(dir() / "p.cpp", "class C {};\n");
  write(dir() / "main.cpp", "int main() {}\n");
  config::Context context(root_);
  inlineCppSimple(context, "p");
  EXPECT_EQ(read(dir() / "submission.cpp"), "class C {};\n");
  EXPECT_EQ(read(root_ / "submission.cpp"), "class C {};\n");
}

TEST_F(SimpleSubmissionTest, MissingSolutionLeavesTheOldSubmission) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "submission.cpp", "old");
  config::Context context(root_);
  EXPECT_THROW(inlineCppSimple(context, "p"), util::IoError);
  EXPECT_EQ(read(dir() / "submission.cpp"), "old");
  EXPECT_FALSE(fs::exists(root_ / "submission.cpp"));
}

TEST_F(SimpleSubmissionTest, MissingOrBadMainLeavesTheOldSubmissionWhole) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "p.cpp", "solution");
  write(dir() / "submission.cpp", "old");
  config::Context context(root_);
  EXPECT_THROW(inlineCppSimple(context, "p"), util::IoError);
  EXPECT_EQ(read(dir() / "submission.cpp"), "old");
  EXPECT_FALSE(fs::exists(root_ / "submission.cpp"));

  // The byte 0xFF never occurs in UTF-8. This main.cpp exists but cannot be decoded, which is a
  // CommandError, whereas the absent one above was an IoError.
  write(dir() / "main.cpp", "bad \xff byte");
  EXPECT_THROW(inlineCppSimple(context, "p"), config::CommandError);
  EXPECT_EQ(read(dir() / "submission.cpp"), "old");
  EXPECT_FALSE(fs::exists(root_ / "submission.cpp"));
}

}  // namespace
}  // namespace velmo::cpp
