/*
 * Runs archiveProblem on a workspace and checks the traces it leaves: error text, standard output,
 * state file and recorded feature hooks. Together the tests fix an order: the lock, the state file
 * and the name are checked before anything moves, then the folder is moved, the next problem is
 * checked out, the hooks for the removed one run, and the switch is written last. A failure at one
 * point keeps what came before it and prevents what comes after.
 */
#include "velmo/commands/archive_command.h"

#include <gmock/gmock.h>

#include <ctime>

#include "support/other_file_system.h"
#include "support/problems_fixture.h"
#include "support/stdout_capture.h"
#include "support/undeletable_file.h"
#include "velmo/commands/problem_archive.h"
#include "velmo/util/file_lock.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ArchiveTest : public test_support::ProblemsFixture {
 protected:
  // Returns the error text, empty on success. Each call overwrites printed_, so a test looks at
  // the output before it archives again.
  std::string archive(const std::string& argument) {
    std::string error;
    printed_ = test_support::capturedStdout([&] {
      error = run(
          [&](config::Context& context) { archiveProblem(context, argument, features_.table()); });
    });
    return error;
  }
  fs::path archived(const std::string& name) const {
    return archiveDateFolder(root_, std::time(nullptr)) / name;
  }
  std::string printed_;
};

TEST_F(ArchiveTest, ListsProblemFoldersByCodePoint) {
  for (const char* id : {"c", "a", "B", "A1", "A", "A.old", "Ä"}) {
    makeProblem(id, "file,stdin,stdout");
  }
  // Names that checkout takes as they are may be the next problem; those it
  // would refuse or change may not.
  for (const char* id : {".hidden", "a\nb", "-rf", "E\u009b2J", "caf\xe9", " lead", "trail ", "A\\",
                         "\\B", "cpplib"}) {
    makeProblem(id, "file,stdin,stdout");
  }
  // None of these three counts as a problem: a folder without problem.ini, a folder whose
  // problem.ini is itself a directory, and a plain file.
  fs::create_directories(dir("noini"));
  fs::create_directories(dir("dironly") / "problem.ini");
  write(root_ / "file", "");
  // "-" (0x2D) sorts before "." (0x2E), and "." before "1" (0x31), which puts A.old ahead of A1;
  // "Ä" lies beyond ASCII and comes last. Left out are the name that is not UTF-8, those with
  // blanks or backslashes at an end, and cpplib.
  EXPECT_THAT(listProblemIds(root_), ElementsAre("-rf", ".hidden", "A", "A.old", "A1", "B",
                                                 "E\u009b2J", "a", "a\nb", "c", "Ä"));
}

TEST_F(ArchiveTest, ArchivingTheActiveProblemChecksOutTheNextOne) {
  for (const char* id : {"c", "A1", "A", "B"}) makeProblem(id, "file,stdin,stdout");
  setActive("B");
  // Slashes and backslashes at the ends are trimmed, so this names B. Of the remaining A, A1 and
  // c, the first in listing order is checked out.
  EXPECT_EQ(archive("\\B/"), "");
  EXPECT_EQ(printed_, "Checked out problem A\n");
  EXPECT_TRUE(fs::exists(archived("B") / "problem.ini"));
  EXPECT_FALSE(fs::exists(dir("B")));
  // The command ends the file with a blank line and setActive does not, so the exact text tells a
  // rewritten state file from an untouched one.
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n\n");
  // The hooks hear of the new problem before they hear that the old one is gone.
  EXPECT_THAT(features_.calls, ElementsAre("alpha.checkedOut(A)", "beta.checkedOut(A)",
                                           "alpha.removed(B)", "beta.removed(B)"));
}

// The checkout of the next problem is part of the archive: a hook that fails
// after it leaves the state file as it was, though the move and the line
// about the checkout stay.
TEST_F(ArchiveTest, AHookThatFailsAfterTheCheckoutWritesNoSwitch) {
  for (const char* id : {"A", "B"}) makeProblem(id, "file,stdin,stdout");
  setActive("B");
  const std::string before = activeOnDisk();
  // This is the last of the four hook calls, so the move and the checkout are already done when it
  // fails.
  features_.failingCall = "beta.removed(B)";
  EXPECT_EQ(archive("B"), "beta.removed(B) failed");
  EXPECT_EQ(printed_, "Checked out problem A\n");
  EXPECT_TRUE(fs::exists(archived("B") / "problem.ini"));
  EXPECT_EQ(activeOnDisk(), before);
}

TEST_F(ArchiveTest, OtherProblemsAndTheLastProblemLeaveTheActiveOneAlone) {
  makeProblem("A", "file,stdin,stdout");
  makeProblem("B", "file,stdin,stdout");
  setActive("A");
  EXPECT_EQ(archive("B"), "");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n");

  // B is gone by now, so there is no next problem to check out. The state file goes on naming A
  // although its folder has been archived.
  EXPECT_EQ(archive("A"), "");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n");
  EXPECT_THAT(features_.calls, ElementsAre("alpha.removed(B)", "beta.removed(B)",
                                           "alpha.removed(A)", "beta.removed(A)"));
}

TEST_F(ArchiveTest, SecondArchiveOfTheDayTakesTheNextName) {
  makeProblem("A", "file,stdin,stdout");
  EXPECT_EQ(archive("A"), "");
  // The first run moved the folder away, so it has to be made anew. The second run then finds A
  // taken in today's folder.
  makeProblem("A", "file,stdin,stdout");
  EXPECT_EQ(archive("A"), "");
  EXPECT_TRUE(fs::is_directory(archived("A")));
  EXPECT_TRUE(fs::is_directory(archived("A~1")));
}

TEST_F(ArchiveTest, NoActiveProblemStillMovesAndRunsTheHooks) {
  makeProblem("A", "file,stdin,stdout");
  setActive("");
  EXPECT_EQ(archive("A"), "");
  EXPECT_TRUE(fs::exists(archived("A")));
  EXPECT_THAT(features_.calls, ElementsAre("alpha.removed(A)", "beta.removed(A)"));
}

TEST_F(ArchiveTest, AStateFileThatDoesNotParseStopsItBeforeAnythingMoves) {
  makeProblem("A", "file,stdin,stdout");
  const std::string broken = "[core\nproblem: A\n";
  write(root_ / ".velmo" / "config", broken);
  // Takes the expected message from the parser itself, so the test does not depend on its wording.
  // The assertion below is needed because an empty text would stand for success.
  const std::string parseError =
      run([&](config::Context& context) { context.readConfigFile(root_ / ".velmo" / "config"); });
  ASSERT_FALSE(parseError.empty());

  EXPECT_EQ(archive("A"), parseError);
  EXPECT_TRUE(fs::exists(dir("A") / "problem.ini"));
  EXPECT_FALSE(fs::exists(root_ / "velmo_archive"));
  EXPECT_EQ(read(root_ / ".velmo" / "config"), broken);
}

TEST_F(ArchiveTest, RefusesWhatIsNoProblemOfTheWorkspace) {
  makeProblem("A", "file,stdin,stdout");
  makeProblem("caf\xe9", "file,stdin,stdout");
  fs::create_directories(dir("C") / ".velmoproblem");
  // C has a state folder but no problem.ini. "//" is trimmed to an empty name, hence the two
  // blanks in its message. A path under velmo_archive is refused by its first folder, whether or
  // not the rest exists. "A/.." and the path through ".." are refused as written, even though the
  // latter leads back to the real problem A.
  const std::pair<std::string, std::string> cases[] = {
      {"C", "Problem C doesn't exist"},
      {"caf\xe9", "Problem caf\\xe9 can't be named in .velmo/config: its name is not valid UTF-8"},
      {"include", "include is not a problem: velmo keeps its own include in the workspace root"},
      {"velmo_archive/2024-01-01/p",
       "velmo_archive is not a problem: velmo keeps archived problems in velmo_archive"},
      {"//", "Problem  doesn't exist"},
      {"A/..", "Problem A/.. doesn't exist"},
      {".\\A", "Problem .\\A doesn't exist"},
      {"../" + root_.filename().string() + "/A",
       "Problem ../" + root_.filename().string() + "/A doesn't exist"},
  };
  for (const auto& [argument, message] : cases) EXPECT_EQ(archive(argument), message) << argument;
  EXPECT_TRUE(fs::exists(dir("A") / "problem.ini"));
  EXPECT_FALSE(fs::exists(root_ / "velmo_archive"));
  EXPECT_THAT(features_.calls, IsEmpty());
}

TEST_F(ArchiveTest, FailedDeletionFailsTheCommandAfterTheCopy) {
  makeProblem("A", "file,stdin,stdout");
  makeProblem("B", "file,stdin,stdout");
  setActive("A");
  // Only an archive on another file system is copied and deleted.
  test_support::OtherFileSystemDir elsewhere(root_);
  if (!elsewhere.active()) GTEST_SKIP() << "no other file system to archive to";
  // The link puts the archive on the other file system, where a rename cannot reach, and so forces
  // the copy and the deletion.
  fs::create_directory_symlink(elsewhere.path(), root_ / "velmo_archive");
  test_support::UndeletableFile undeletable(dir("A") / "problem.ini");
  if (!undeletable.active()) GTEST_SKIP() << "no way to make a file undeletable here";
  std::string error = archive("A");
  // The problem was moved aside on its own file system before the copy; what
  // could not be deleted stays there, the copy being whole.
  const fs::path aside = root_ / ".velmo" / "archiving";
  ASSERT_TRUE(fs::is_directory(aside));
  // The folder set aside holds one entry for this run, and the problem lies in it under the fixed
  // name "problem".
  const fs::path left = fs::directory_iterator(aside)->path() / "problem";
  // The command has moved the file since it was guarded, so the guard needs the new path before it
  // is released.
  undeletable.follow(left / "problem.ini");
  undeletable.release();
  EXPECT_THAT(error, ::testing::StartsWith("Problem A was copied to " + archived("A").string() +
                                           ", but couldn't delete " + left.string() + "/"));
  EXPECT_TRUE(fs::exists(archived("A") / "problem.ini"));
  EXPECT_FALSE(fs::exists(dir("A")));
  // The failed deletion ends the command before the next checkout: B is not made active and no
  // hook runs, although A has left the workspace.
  EXPECT_EQ(activeOnDisk(), "[core]\nproblem: A\n");
  EXPECT_THAT(features_.calls, IsEmpty());
}

TEST_F(ArchiveTest, LockHeldElsewhereTouchesNothing) {
  makeProblem("A", "file,stdin,stdout");
  // A lock held by this same process is enough to refuse the command.
  auto held = util::FileLock::tryLock(root_ / ".velmo" / "lock");
  ASSERT_TRUE(held);
  EXPECT_THAT(archive("A"), ::testing::StartsWith("Couldn't lock file "));
  EXPECT_TRUE(fs::exists(dir("A") / "problem.ini"));
  // Not even the archive's root folder is created, so the lock comes before the first change.
  EXPECT_FALSE(fs::exists(root_ / "velmo_archive"));
}

}  // namespace
}  // namespace velmo::commands
