/*
 * Exercises a lock on a file that is tried without waiting, against another process, against a
 * second opening in the same process, and against paths that cannot serve as a lock. The tests
 * tell three outcomes apart: an optional with a value is a held lock, an empty one means somebody
 * else holds it, and an IoError means the path was missing its folder or was not a regular file. A
 * lock ends by release(), by destruction of its owner or with the holding process, so a discarded
 * result frees it again at the end of the statement.
 */
#include "velmo/util/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/lock_probe.h"
#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

class FileLockTest : public velmo::test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Just the path is set here; the file comes into being with the first tryLock. The base SetUp
    // runs before dir() is used.
    lockPath_ = dir() / "lock";
  }

  // The tests read 7 as "refused, the lock is held" and 0 as "taken".
  int otherProcessTries() const { return test_support::otherProcessTries(lockPath_); }

  fs::path lockPath_;
};

TEST_F(FileLockTest, ExcludesAnotherProcessUntilReleased) {
  std::optional<FileLock> lock = FileLock::tryLock(lockPath_);
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(otherProcessTries(), 7);
  lock->release();
  lock->release();  // a second release does nothing
  EXPECT_EQ(otherProcessTries(), 0);
}

TEST_F(FileLockTest, FailsAtOnceWhileAnotherProcessHoldsIt) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child holds the lock until the parent closes its end of the pipe.
    ::close(ready[0]);
    std::optional<FileLock> held = FileLock::tryLock(lockPath_);
    // The child cannot report through gtest, so it sends its result to the parent as one byte.
    char byte = held ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  // Blocks until the child has tried the lock, so the check below cannot come too early. If the
  // child ends without writing, the read returns 0 and the test fails here instead of hanging.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');

  // The child stays in pause() until the SIGTERM below, so an attempt that waited for the lock
  // would hang here. The waitpid makes sure the holder is gone before the lock is tried once more.
  EXPECT_FALSE(FileLock::tryLock(lockPath_).has_value());

  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  // The end of the holder releases its lock.
  EXPECT_TRUE(FileLock::tryLock(lockPath_).has_value());
}

TEST_F(FileLockTest, TwoOpeningsInOneProcessExcludeEachOther) {
  std::optional<FileLock> first = FileLock::tryLock(lockPath_);
  ASSERT_TRUE(first.has_value());
  // A lock that belongs to the process, like a plain POSIX fcntl record lock, would let this
  // second attempt succeed.
  EXPECT_FALSE(FileLock::tryLock(lockPath_).has_value());
  FileLock moved = std::move(*first);
  first.reset();  // the moved-from object releases nothing
  EXPECT_FALSE(FileLock::tryLock(lockPath_).has_value());
}

TEST_F(FileLockTest, CreatesAnEmptyFileAndKeepsExistingContent) {
  FileLock::tryLock(lockPath_);
  ASSERT_TRUE(fs::is_regular_file(lockPath_));
  EXPECT_EQ(fs::file_size(lockPath_), 0u);

  // Taking the lock must open the file without truncating it, because the path may already hold
  // text.
  test_support::writeFile(lockPath_, "someone's text");
  FileLock::tryLock(lockPath_);
  EXPECT_EQ(velmo::test_support::readFile(lockPath_), "someone's text");
}

TEST_F(FileLockTest, IsNotInheritedByAChildProgram) {
  std::optional<FileLock> lock = FileLock::tryLock(lockPath_);
  ASSERT_TRUE(lock.has_value());
  // A child started while the lock is held outlives it in the background.
  std::string command = "sleep 2 >/dev/null & echo started";
  // The pclose below waits for the shell and not for its background sleep, so a descriptor the
  // sleep had inherited would still be open when the lock is tried again.
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  ::pclose(child);
  lock->release();
  EXPECT_EQ(otherProcessTries(), 0);
}

TEST_F(FileLockTest, AFileThatCannotBeOpenedIsAnIoError) {
  // An empty optional here would wrongly read as "held by someone else".
  EXPECT_THROW(FileLock::tryLock(dir() / "no-such-dir" / "lock"), IoError);
}

// Refused at once, named, and left as it is; nothing is made where a link leads.
TEST_F(FileLockTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
  const fs::path outside = dir() / "outside";
  const struct Case {
    std::string name;
    std::string what;
  } cases[] = {{"pipe", "a named pipe"},
               {"link", "a symbolic link"},
               {"dangling", "a symbolic link"},
               {"folder", "a folder"}};
  // Opening a pipe for writing blocks while nobody reads it, so a lock attempt that simply opened
  // the path could hang.
  ASSERT_EQ(::mkfifo((dir() / "pipe").c_str(), 0600), 0);
  std::ofstream(outside) << "mine";
  fs::create_symlink(outside, dir() / "link");
  fs::create_symlink(dir() / "nowhere", dir() / "dangling");
  fs::create_directory(dir() / "folder");
  for (const Case& c : cases) {
    const fs::path path = dir() / c.name;
    try {
      FileLock::tryLock(path);
      ADD_FAILURE() << c.name << " was taken as a lock";
    } catch (const IoError& error) {
      EXPECT_EQ(std::string(error.what()), path.string() + ": lock: not a regular file (" + c.what +
                                               "); refused, and left as it is");
    }
  }
  // A creating open that followed the dangling link would have made this file.
  EXPECT_FALSE(fs::exists(dir() / "nowhere"));
  EXPECT_EQ(fs::file_size(outside), 4u);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir() / "pipe")));

  // A pipe that another opening reads does open at once; it is refused too.
  const int reader = ::open((dir() / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_THROW(FileLock::tryLock(dir() / "pipe"), IoError);
  ::close(reader);
}

}  // namespace
}  // namespace velmo::util
