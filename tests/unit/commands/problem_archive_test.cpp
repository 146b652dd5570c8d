/*
 * Checks how archive folders are named and how a problem gets there. moveProblemToArchive renames
 * the folder where it can, and copies and deletes it when the archive is on another file system.
 * Some tests call copyThenDelete directly and so need no second file system. Two rules hold on
 * that path: a failed copy leaves the original whole, and a failed deletion is reported only after
 * a complete copy. The fixed time kLateEvening keeps the dated folder predictable.
 */
#include "velmo/commands/problem_archive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "support/other_file_system.h"
#include "support/undeletable_file.h"
#include "support/workspace_fixture.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

/// Sets TZ for the test's lifetime.
class TimeZone {
 public:
  // Copies the old value at once, because the pointer from getenv may not survive the setenv
  // below. The tzset after it makes the C library take up the new zone.
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, which differs from being set to nothing; the destructor then
  // removes the variable instead of writing it back.
  std::optional<std::string> old_;
};

// 2016-03-06 23:30:00 UTC.
constexpr std::time_t kLateEvening = 1457307000;

TEST(ArchiveDateFolderTest, UsesTheLocalDate) {
  {
    TimeZone zone("UTC0");
    EXPECT_EQ(archiveDateFolder("/ws", kLateEvening), fs::path("/ws/velmo_archive/2016-03-06"));
  }
  // In a TZ string the sign counts westward, so CET-1 is one hour ahead of UTC. 23:30 on the 6th
  // becomes 00:30 on the 7th. The block above has already restored the old zone.
  TimeZone zone("CET-1");
  EXPECT_EQ(archiveDateFolder("/ws", kLateEvening), fs::path("/ws/velmo_archive/2016-03-07"));
}

TEST(NameSuffixTest, CountsFromNothing) {
  EXPECT_EQ(nameSuffix(0), "");
  EXPECT_EQ(nameSuffix(1), "~1");
  EXPECT_EQ(nameSuffix(12), "~12");
  // The largest signed 64-bit number comes out without being narrowed.
  EXPECT_EQ(nameSuffix(9223372036854775807), "~9223372036854775807");
}

class ProblemArchiveTest : public test_support::WorkspaceFixture {
 protected:
  fs::path dateFolder() const { return archiveDateFolder(root_, kLateEvening); }
};

TEST_F(ProblemArchiveTest, FirstFreeNameSkipsOnlyDirectories) {
  const fs::path folder = dateFolder();
  EXPECT_EQ(appendNumberIfExists(folder, "A"), folder / "A");
  fs::create_directories(folder / "A");
  fs::create_directories(folder / "A~2");
  // The lowest free number is taken, not the one after the highest: A and A~2 exist, so the gap at
  // 1 is filled. With A~1 made as well, the next free name is A~3.
  EXPECT_EQ(appendNumberIfExists(folder, "A"), folder / "A~1");
  fs::create_directories(folder / "A~1");
  EXPECT_EQ(appendNumberIfExists(folder, "A"), folder / "A~3");
  // A plain file does not make a name count as taken; the move itself has to fail on it.
  write(folder / "B", "");
  EXPECT_EQ(appendNumberIfExists(folder, "B"), folder / "B");
  fs::create_directories(folder / "a" / "b");
  // The number goes on the last part of a nested name, not on its parent.
  EXPECT_EQ(appendNumberIfExists(folder, "a/b"), folder / "a" / "b~1");
}

TEST_F(ProblemArchiveTest, MovesTheWholeTreeWithFullNamesAndModes) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "case1.in", "1\n");
  write(dir() / ".hidden", "h");
  write(dir() / "run.sh", "#!/bin/sh\n");
  fs::permissions(dir() / "run.sh", fs::perms(0755));
  write(dir() / ".velmoproblem" / "test" / "testList.txt", "case1 Run\n");
  fs::create_directories(dir() / "build" / "deep");
  write(dir() / "build" / "deep" / "a.out.tmp", "bin");

  // A rename keeps the inode number, whereas a copy made beside the original would have one of its
  // own.
  struct stat before {};
  ASSERT_EQ(::stat(dir().c_str(), &before), 0);

  ArchiveMove move = moveProblemToArchive(root_, "p", kLateEvening);

  // Moved by one rename: the very folder, not a copy.
  struct stat after {};
  ASSERT_EQ(::stat(move.destination.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(move.destination, dateFolder() / "p");
  EXPECT_EQ(move.deleteFailure, "");
  EXPECT_FALSE(fs::exists(dir()));
  EXPECT_EQ(read(move.destination / "case1.in"), "1\n");
  EXPECT_EQ(read(move.destination / ".hidden"), "h");
  EXPECT_EQ(fs::status(move.destination / "run.sh").permissions(), fs::perms(0755));
  EXPECT_EQ(read(move.destination / ".velmoproblem" / "test" / "testList.txt"), "case1 Run\n");
  EXPECT_EQ(read(move.destination / ".velmoproblem" / "config"), "[problem]\nlanguage: c++\n");
  EXPECT_EQ(read(move.destination / "build" / "deep" / "a.out.tmp"), "bin");

  // The same name on the same date again, now that p is taken in the archive.
  makeProblem("p", "file,stdin,stdout");
  EXPECT_EQ(moveProblemToArchive(root_, "p", kLateEvening).destination, dateFolder() / "p~1");
}

TEST_F(ProblemArchiveTest, NestedProblemKeepsItsPathAndLinksAreNotFollowedByTheDeletion) {
  makeProblem("group/inner", "file,stdin,stdout");
  const fs::path keep = root_ / "keep";
  fs::create_directories(keep);
  write(keep / "data", "precious");
  // The target is an absolute path, so the link still works from its new place. Had the removal
  // gone through the link, keep/data would be lost.
  fs::create_directory_symlink(keep, dir("group/inner") / "linked");

  ArchiveMove move = moveProblemToArchive(root_, "group/inner", kLateEvening);

  EXPECT_EQ(move.destination, dateFolder() / "group" / "inner");
  EXPECT_EQ(read(move.destination / "linked" / "data"), "precious");
  EXPECT_EQ(read(keep / "data"), "precious");
  EXPECT_FALSE(fs::exists(dir("group/inner")));
  // The parent folder stays, even though nothing is left in it.
  EXPECT_TRUE(fs::is_directory(dir("group")));
}

TEST_F(ProblemArchiveTest, FileAtTheDestinationStopsBeforeCopying) {
  makeProblem("p", "file,stdin,stdout");
  fs::create_directories(dateFolder());
  // The choice of a name skips only directories, so "p" is still chosen and the move meets this
  // file.
  write(dateFolder() / "p", "in the way");
  EXPECT_THROW(moveProblemToArchive(root_, "p", kLateEvening), util::IoError);
  EXPECT_TRUE(fs::exists(dir() / "problem.ini"));
}

TEST_F(ProblemArchiveTest, AcrossFileSystemsACopyThatFailsLeavesTheOriginalInPlace) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "big.txt", std::string(4096, 'x'));
  // A file-size limit fails the copy's write for everyone, root included.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process; once it is ignored, the write beyond the limit fails with
  // an ordinary error.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. 1024 bytes is
  // less than the 4096 of big.txt, so the copy must break off there.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(copyThenDelete(dir(), dateFolder() / "p"), util::IoError);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // Nothing may be deleted before the copy is whole, so files that were already copied must still
  // be here too.
  EXPECT_TRUE(fs::exists(dir() / "big.txt"));
  EXPECT_TRUE(fs::exists(dir() / "problem.ini"));
  EXPECT_TRUE(fs::exists(dir() / ".velmoproblem" / "config"));
}

TEST_F(ProblemArchiveTest, LinksAreArchivedAsLinksNeverFollowed) {
  makeProblem("p", "file,stdin,stdout");
  // Following these links would take in the whole file system, or lead back into the workspace and
  // this very folder without end.
  fs::create_directory_symlink("/", dir() / "rootlink");
  fs::create_directory_symlink("..", dir() / "up");
  fs::create_directories(dir() / "sub");
  fs::create_directory_symlink("../..", dir() / "sub" / "upup");

  const ArchiveMove move = moveProblemToArchive(root_, "p", kLateEvening);

  EXPECT_EQ(fs::read_symlink(move.destination / "rootlink"), "/");
  EXPECT_EQ(fs::read_symlink(move.destination / "up"), "..");
  EXPECT_EQ(fs::read_symlink(move.destination / "sub" / "upup"), "../..");
  EXPECT_FALSE(fs::exists(dir()));
  // The link "up" leads to the workspace root, so a removal that followed it would have taken this
  // folder too.
  EXPECT_TRUE(fs::is_directory(root_ / ".velmo"));
}

TEST_F(ProblemArchiveTest, AcrossFileSystemsAFailedDeletionIsReportedAfterACompleteCopy) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "case1.in", "1\n");
  test_support::UndeletableFile undeletable(dir() / "problem.ini");
  if (!undeletable.active()) GTEST_SKIP() << "no way to make a file undeletable here";

  const fs::path destination = dateFolder() / "p";
  const std::string failure = copyThenDelete(dir(), destination);
  undeletable.release();

  // rfind with position 0 tests for a prefix: the message begins with a path inside the problem
  // folder.
  EXPECT_EQ(failure.rfind(dir().string() + "/", 0), 0u) << failure;
  EXPECT_EQ(read(destination / "case1.in"), "1\n");
  // copyThenDelete does not move the folder aside first, so the file that could not be deleted is
  // still at its old path to compare with.
  EXPECT_EQ(read(destination / "problem.ini"), read(dir() / "problem.ini"));
  EXPECT_TRUE(fs::exists(destination / ".velmoproblem" / "config"));
}

TEST_F(ProblemArchiveTest, AcrossFileSystemsTheFolderIsCopiedWithoutTemporaryFilesAndDeleted) {
  test_support::OtherFileSystemDir elsewhere(root_);
  if (!elsewhere.active()) GTEST_SKIP() << "no other file system to archive to";
  fs::create_directory_symlink(elsewhere.path(), root_ / "velmo_archive");
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "case1.in", "1\n");
  write(dir() / ".velmoproblem" / "test" / "case1.in", "1\n");
  const fs::path live = dir() / ".velmoproblem" / "test" / "x.velmo-000000001.tmp";
  write(live, "live");
  // The lock makes the temporary file look like one still being written. Even so it is left out of
  // the copy and does not keep the folder from being deleted.
  auto writer = util::FileLock::tryLock(live);
  ASSERT_TRUE(writer);

  const ArchiveMove move = moveProblemToArchive(root_, "p", kLateEvening);

  EXPECT_EQ(move.deleteFailure, "");
  EXPECT_FALSE(fs::exists(dir()));
  EXPECT_EQ(read(move.destination / "case1.in"), "1\n");
  EXPECT_EQ(read(move.destination / ".velmoproblem" / "test" / "case1.in"), "1\n");
  EXPECT_FALSE(fs::exists(move.destination / ".velmoproblem" / "test" / "x.velmo-000000001.tmp"));
}

TEST_F(ProblemArchiveTest, RefusesToArchiveTheArchiveIntoItself) {
  fs::create_directories(dateFolder());
  // With a problem.ini the archive looks like a problem, but a folder cannot be moved into a
  // folder below itself.
  write(root_ / "velmo_archive" / "problem.ini", "");
  EXPECT_THROW(moveProblemToArchive(root_, "velmo_archive", kLateEvening), util::IoError);
  EXPECT_TRUE(fs::exists(root_ / "velmo_archive" / "problem.ini"));
}

}  // namespace
}  // namespace velmo::commands
