/*
 * Checks an owner of one file descriptor and a function that writes a whole buffer to a
 * descriptor. Ownership is judged from outside by asking the system whether the raw number is
 * still open, after destruction, an explicit close, a reset and a move. An owner that holds
 * nothing reports -1.
 */
#include "velmo/util/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

using FileDescriptorTest = test_support::TempDirTest;

// The system answers EBADF for a number that is not open; any other failure still counts as open.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST_F(FileDescriptorTest, ClosesWhenItGoesAndWhenTold) {
  int raw = ::open(dir().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    FileDescriptor fd(raw);
    EXPECT_EQ(fd.get(), raw);
  }
  // Nothing may open a file between the close and this check, since the system hands out the
  // lowest free number again.
  EXPECT_FALSE(isOpen(raw));

  FileDescriptor told(::open(dir().c_str(), O_RDONLY | O_CLOEXEC));
  raw = told.get();
  EXPECT_EQ(told.close(), 0);
  EXPECT_EQ(told.get(), -1);
  EXPECT_FALSE(isOpen(raw));
  told.reset();  // holds none: nothing to do

  FileDescriptor reset(::open(dir().c_str(), O_RDONLY | O_CLOEXEC));
  raw = reset.get();
  reset.reset();
  EXPECT_EQ(reset.get(), -1);
  EXPECT_FALSE(isOpen(raw));

  EXPECT_EQ(FileDescriptor().get(), -1);
}

TEST_F(FileDescriptorTest, MovingHandsTheDescriptorOverAndClosesTheOneReplaced) {
  FileDescriptor first(::open(dir().c_str(), O_RDONLY | O_CLOEXEC));
  const int firstRaw = first.get();
  FileDescriptor moved(std::move(first));
  EXPECT_EQ(moved.get(), firstRaw);
  EXPECT_EQ(first.get(), -1);  // NOLINT(bugprone-use-after-move): the moved-from state is the point

  FileDescriptor second(::open(dir().c_str(), O_RDONLY | O_CLOEXEC));
  const int secondRaw = second.get();
  moved = std::move(second);
  EXPECT_EQ(moved.get(), secondRaw);
  // Assignment has to close the descriptor held before, or it would leak with no owner left.
  EXPECT_FALSE(isOpen(firstRaw));
  EXPECT_TRUE(isOpen(secondRaw));
}

TEST_F(FileDescriptorTest, WriteAllWritesEveryByte) {
  const fs::path path = dir() / "out.bin";
  // 1 << 20 is 1048576 bytes, which one write call need not take whole. The leading zero byte
  // would expose a length found by searching for a terminator.
  std::string bytes(1 << 20, 'x');
  bytes[0] = '\0';
  bytes.back() = '\xff';
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_GE(fd.get(), 0);
  writeAll(fd.get(), bytes, path);
  // An empty buffer is no error and adds nothing, so the size below still matches.
  writeAll(fd.get(), "", path);
  ASSERT_EQ(fd.close(), 0);
  EXPECT_EQ(fs::file_size(path), bytes.size());
}

TEST_F(FileDescriptorTest, WriteAllFailureNamesTheFile) {
  const fs::path path = dir() / "read-only.txt";
  { FileDescriptor create(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)); }
  // A descriptor opened for reading refuses writes whoever runs the test, whereas file permissions
  // would not stop root.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GE(fd.get(), 0);
  try {
    writeAll(fd.get(), "x", path);
    FAIL() << "writing to a descriptor opened for reading succeeded";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()), path.string() + ": write: Bad file descriptor");
  }
}

}  // namespace
}  // namespace velmo::util
