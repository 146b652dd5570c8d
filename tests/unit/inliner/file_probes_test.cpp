/*
 * Checks the record of what a run found on disk. probeFile notes the kind of a path, with size and
 * time for a regular file, and probesStillHold asks again and compares. RecordingFileSystem passes
 * questions on to another file system and collects a probe for each path asked about, whether the
 * answer was a file, a directory or nothing.
 */
#include "preamble/file_probes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmo::internal {
namespace {

using velmo::test_support::writeFile;
namespace fs = std::filesystem;
using Kind = FileProbe::Kind;

class FileProbeTest : public velmo::test_support::TempDirTest {
protected:
  std::string path(const char *relative) const { return (dir() / relative).string(); }
};

TEST_F(FileProbeTest, KindFollowsLinksAndFilesKeepSizeAndTime) {
  writeFile(dir() / "a.h", "int a;\n");
  fs::create_directory(dir() / "sub");
  fs::create_symlink(dir() / "a.h", dir() / "link.h");
  // The target is never created, so following the link finds nothing.
  fs::create_symlink(dir() / "gone.h", dir() / "dangling.h");
  // Neither file nor directory. A probe that opened it for reading would wait for a writer, so its
  // kind has to come from the status alone.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct stat status;
  ASSERT_EQ(::stat(path("a.h").c_str(), &status), 0);
  // Nanoseconds since the epoch: 2 s and 5 ns give 2'000'000'005. The LL suffix keeps the product
  // in 64 bits.
  const std::int64_t time = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;

  // "int a;\n" has 7 bytes. A link reports the size and time of its target but keeps its own path;
  // the other kinds leave size and time at their defaults.
  const struct {
    const char *path;
    FileProbe expected;
  } cases[] = {
      {"a.h", {path("a.h"), Kind::File, 7, time}},
      {"link.h", {path("link.h"), Kind::File, 7, time}},
      {"sub", {path("sub"), Kind::Directory}},
      {"missing.h", {path("missing.h"), Kind::Missing}},
      {"dangling.h", {path("dangling.h"), Kind::Missing}},
      // Below a file: what a search through a path that is no directory meets.
      {"a.h/b.h", {path("a.h/b.h"), Kind::Missing}},
      {"fifo", {path("fifo"), Kind::Other}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(probeFile(path(c.path)), c.expected);
  }
}

TEST_F(FileProbeTest, ProbesHoldUntilOneAnswerChanges) {
  writeFile(dir() / "a.h", "int a;\n");
  fs::create_directory(dir() / "sub");
  std::vector<FileProbe> probes = {probeFile(path("a.h")), probeFile(path("sub")),
                                   probeFile(path("missing.h"))};
  // A missing path is an answer as well, and it holds as long as nothing appears there.
  EXPECT_TRUE(probesStillHold(probes));
  EXPECT_TRUE(probesStillHold({}));

  // Even an empty file turns Missing into File, and one changed answer out of three is enough.
  writeFile(dir() / "missing.h", "");
  EXPECT_FALSE(probesStillHold(probes));
}

class RecordingFileSystemTest : public FileProbeTest {};

TEST_F(RecordingFileSystemTest, RecordsEachPathOnceWithItsFirstAnswer) {
  writeFile(dir() / "a.h", "int a;\n");
  writeFile(dir() / "b.h", "int b;\n");
  writeFile(dir() / "rel.h", "int r;\n");
  llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> physical = llvm::vfs::createPhysicalFileSystem();
  // Returns an error code, so false means success. The directory belongs to this file system
  // object; the process keeps its own.
  ASSERT_FALSE(physical->setCurrentWorkingDirectory(dir().string()));
  auto recording = llvm::makeIntrusiveRefCnt<RecordingFileSystem>(physical);
  // Taken before a.h is rewritten below, so its entry must keep the size of 7 although the file
  // then has 11 bytes. The order is that of the first question about each path.
  const std::vector<FileProbe> expected = {
      probeFile(path("a.h")),   {path("missing.h"), Kind::Missing},
      probeFile(path("b.h")),   {path("none.h"), Kind::Missing},
      probeFile(path("rel.h")), {dir().string(), Kind::Directory},
  };

  // The answers pass through unchanged.
  llvm::ErrorOr<llvm::vfs::Status> a = recording->status(path("a.h"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getSize(), 7u);
  EXPECT_FALSE(recording->status(path("missing.h")));
  // Reading a path already asked about adds nothing, even when what is there
  // has changed since: the first answer is the one the run went on with.
  writeFile(dir() / "a.h", "int a, aa;\n");
  auto openedA = recording->openFileForRead(path("a.h"));
  ASSERT_TRUE(openedA);
  EXPECT_EQ((*openedA)->getBuffer(path("a.h")).get()->getBuffer(), "int a, aa;\n");
  // Here the opening comes before the status, so opening has to record a probe by itself, for a
  // missing file too.
  EXPECT_TRUE(recording->openFileForRead(path("b.h")));
  EXPECT_TRUE(recording->status(path("b.h")));
  EXPECT_FALSE(recording->openFileForRead(path("none.h")));
  EXPECT_FALSE(recording->status(path("none.h")));
  // A relative path is recorded against the file system's own directory.
  EXPECT_TRUE(recording->status("rel.h"));
  // The same file by its absolute path: the relative question must already have recorded it under
  // this name.
  EXPECT_TRUE(recording->status(path("rel.h")));
  EXPECT_TRUE(recording->status(dir().string()));

  EXPECT_EQ(recording->probes(), expected);
}

} // namespace
} // namespace velmo::internal
