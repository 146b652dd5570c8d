#include "velmo/util/fs_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

/// A fresh directory per test, kept and printed when the test fails.
class FsHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmo-fs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "test directory kept: " << dir_ << "\n";
      return;
    }
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  fs::path write(const fs::path& relative, const std::string& content, mode_t mode = 0644) {
    fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
    return path;
  }

  fs::path dir_;
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

/// Every entry below the root as "relative path" -> "content|mode" for files
/// and "dir" for directories, so two trees compare in one assertion.
std::map<std::string, std::string> describeTree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string key = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[key] = "dir";
    } else {
      tree[key] = readAll(entry.path()) + "|" + std::to_string(modeOf(entry.path()));
    }
  }
  return tree;
}

TEST_F(FsHelpersTest, PathTestsFollowLinksAndAnswerFalseOnFailure) {
  fs::path file = write("f.txt", "x");
  fs::create_directory(dir_ / "d");
  fs::create_symlink(file, dir_ / "link-to-file");
  fs::create_directory_symlink(dir_ / "d", dir_ / "link-to-dir");
  fs::create_symlink(dir_ / "missing", dir_ / "dangling");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);

  struct Case {
    fs::path path;
    bool isFile;
    bool isDirectory;
  };
  std::vector<Case> cases = {
      {file, true, false},
      {dir_ / "d", false, true},
      {dir_ / "link-to-file", true, false},
      {dir_ / "link-to-dir", false, true},
      {dir_ / "dangling", false, false},
      {dir_ / "pipe", true, false},
      {dir_ / "missing", false, false},
      {dir_ / "f.txt" / "below-a-file", false, false},
  };
  std::vector<fs::path> paths;
  std::vector<bool> expectedFiles, expectedDirectories;
  for (const Case& c : cases) {
    paths.push_back(c.path);
    expectedFiles.push_back(c.isFile);
    expectedDirectories.push_back(c.isDirectory);
  }
  EXPECT_EQ(mapIsFile(paths), expectedFiles);
  EXPECT_EQ(mapIsDirectory(paths), expectedDirectories);
  EXPECT_TRUE(mapIsFile({}).empty());
  EXPECT_TRUE(mapIsDirectory({}).empty());
}

TEST(SelectFlagged, KeepsFlaggedValuesUpToTheShorterList) {
  struct Case {
    std::vector<std::string> values;
    std::vector<bool> flags;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases = {
      {{"a", "b", "c"}, {true}, {"a"}},
      {{"a", "b", "c"}, {false, true, true, false}, {"b", "c"}},
      {{}, {true, true}, {}},
      {{"a", "b"}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selectFlagged(c.values, c.flags), c.expected);
}

TEST_F(FsHelpersTest, CopyFileWritesTheTargetPathWithTheSourceBytesAndMode) {
  const std::string bytes("3\r\n\0\xff end", 10);
  fs::path source = write("p/case1.out", bytes, 0604);
  write("t/case1.etalon", "previous, longer content that must go away", 0600);

  copyFile(source, dir_ / "t/case1.etalon");

  EXPECT_EQ(readAll(dir_ / "t/case1.etalon"), bytes);
  EXPECT_EQ(modeOf(dir_ / "t/case1.etalon"), 0604u);
  EXPECT_FALSE(fs::exists(dir_ / "t/case1.out"));

  // A new target is created, an empty source gives an empty target.
  fs::path empty = write("p/empty.cpp", "", 0755);
  copyFile(empty, dir_ / "t/submission.cpp");
  EXPECT_EQ(readAll(dir_ / "t/submission.cpp"), "");
  EXPECT_EQ(modeOf(dir_ / "t/submission.cpp"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileDropsSetIdBitsButKeepsTheRest) {
  fs::path source = write("tool", "#!/bin/sh\n", 06755);
  if (modeOf(source) != 06755u) GTEST_SKIP() << "the file system refused the set-ID bits";

  copyFile(source, dir_ / "copy");

  EXPECT_EQ(modeOf(dir_ / "copy"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileRefusesToCopyAFileOntoItself) {
  fs::path source = write("p/a.out", "precious");
  fs::create_hard_link(source, dir_ / "hard.out");
  fs::create_symlink(source, dir_ / "soft.out");

  for (const fs::path& target :
       {source, dir_ / "p/./a.out", dir_ / "hard.out", dir_ / "soft.out"}) {
    EXPECT_THROW(copyFile(source, target), IoError) << target;
    EXPECT_THROW(copyFile(target, source), IoError) << target;
  }
  EXPECT_EQ(readAll(source), "precious");
}

TEST_F(FsHelpersTest, CopyFileFailuresLeaveTheTargetAlone) {
  fs::path target = write("t/kept.etalon", "old");
  fs::create_directory(dir_ / "d");

  EXPECT_THROW(copyFile(dir_ / "missing.out", target), IoError);
  EXPECT_THROW(copyFile(dir_ / "d", target), IoError);  // a directory is not copied as a file
  EXPECT_EQ(readAll(target), "old");

  EXPECT_THROW(copyFile(dir_ / "d", dir_ / "t/new.etalon"), IoError);
  EXPECT_FALSE(fs::exists(dir_ / "t/new.etalon"));

  fs::path source = write("a.out", "a");
  EXPECT_THROW(copyFile(source, dir_ / "no-such-dir/a.etalon"), IoError);
  EXPECT_THROW(copyFile(source, dir_ / "d"), IoError);  // nor copied onto a directory
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
}

TEST_F(FsHelpersTest, CopyFileToDirKeepsWholeNameBytesAndMode) {
  const std::string bytes("line\r\n\0\xff\xfe end", 14);
  fs::path source = write("p/case1.in.old", bytes, 0750);
  fs::create_directory(dir_ / "t");
  write("t/case1.in.old", "previous, longer content that must go away");

  copyFileToDir(source, dir_ / "t");

  EXPECT_EQ(readAll(dir_ / "t/case1.in.old"), bytes);
  EXPECT_EQ(modeOf(dir_ / "t/case1.in.old"), 0750u);
}

TEST_F(FsHelpersTest, CopyFileToDirDropsSetIdBitsButKeepsTheRest) {
  fs::path source = write("tool", "#!/bin/sh\n", 06755);
  if (modeOf(source) != 06755u) GTEST_SKIP() << "the file system refused the set-ID bits";
  fs::create_directory(dir_ / "t");

  copyFileToDir(source, dir_ / "t");

  EXPECT_EQ(modeOf(dir_ / "t/tool"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileToDirThroughALinkGivesARegularFileNamedAfterTheLink) {
  fs::path target = write("real.txt", "content");
  fs::create_symlink(target, dir_ / "alias.txt");
  fs::create_directory(dir_ / "t");

  copyFileToDir(dir_ / "alias.txt", dir_ / "t");

  EXPECT_FALSE(fs::is_symlink(dir_ / "t/alias.txt"));
  EXPECT_EQ(readAll(dir_ / "t/alias.txt"), "content");
}

TEST_F(FsHelpersTest, CopyFileToDirRefusesToCopyAFileOntoItself) {
  fs::path source = write("p/case1.in", "precious");
  fs::create_directory(dir_ / "q");
  fs::create_hard_link(source, dir_ / "q/case1.in");

  EXPECT_THROW(copyFileToDir(source, dir_ / "p"), IoError);
  EXPECT_THROW(copyFileToDir(dir_ / "q/case1.in", dir_ / "p"), IoError);
  EXPECT_EQ(readAll(source), "precious");
}

TEST_F(FsHelpersTest, CopyFileToDirFailures) {
  fs::path source = write("a.txt", "a");
  fs::create_directories(dir_ / "t/a.txt");  // a directory where the file should go
  EXPECT_THROW(copyFileToDir(dir_ / "missing.txt", dir_ / "t"), IoError);
  EXPECT_THROW(copyFileToDir(source, dir_ / "no-such-dir"), IoError);
  EXPECT_THROW(copyFileToDir(source, dir_ / "t"), IoError);
  EXPECT_THROW(copyFileToDir(dir_ / "t", dir_), IoError);  // a directory is not copied as a file
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
}

TEST_F(FsHelpersTest, CopyFileToDirOntoAReadOnlyCopyFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root overrides file permissions";
  fs::path source = write("ro.txt", "r", 0444);
  fs::create_directory(dir_ / "t");
  copyFileToDir(source, dir_ / "t");
  EXPECT_EQ(modeOf(dir_ / "t/ro.txt"), 0444u);
  EXPECT_THROW(copyFileToDir(source, dir_ / "t"), IoError);
}

TEST_F(FsHelpersTest, CopyTreeCopiesNamesContentsAndModesExactly) {
  write("p/.velmoproblem/config", "[problem]\nlanguage: c++\n\n");
  write("p/.velmoproblem/.hidden", "h", 0600);
  write("p/.velmoproblem/test/case1.in", "1 2\n");
  write("p/.velmoproblem/test/case1.out", "3\n");
  write("p/.velmoproblem/results.old/report.v2.txt", "old report");
  write("p/.velmoproblem/results.old/deeper/.more/x", "deep");
  write("p/.velmoproblem/run.sh", "#!/bin/sh\necho hi\n", 0755);
  fs::create_directories(dir_ / "p/.velmoproblem/empty.dir");
  fs::create_directory(dir_ / "dest");

  copyTree(dir_ / "p/.velmoproblem", dir_ / "dest");

  EXPECT_EQ(describeTree(dir_ / "dest/.velmoproblem"), describeTree(dir_ / "p/.velmoproblem"));
  EXPECT_EQ(modeOf(dir_ / "dest/.velmoproblem/run.sh"), 0755u);
}

TEST_F(FsHelpersTest, CopyTreeMergesIntoAnExistingTarget) {
  write("src/d/shared.txt", "new");
  write("src/d/sub/only-source.txt", "s");
  write("dest/d/shared.txt", "old");
  write("dest/d/sub/only-target.txt", "t");

  copyTree(dir_ / "src/d", dir_ / "dest");

  EXPECT_EQ(readAll(dir_ / "dest/d/shared.txt"), "new");
  EXPECT_EQ(readAll(dir_ / "dest/d/sub/only-source.txt"), "s");
  EXPECT_EQ(readAll(dir_ / "dest/d/sub/only-target.txt"), "t");
}

TEST_F(FsHelpersTest, CopyTreeFollowsLinksAndSkipsWhatIsNeitherFileNorDirectory) {
  write("outside/file.txt", "via link");
  write("outside/dir/inner.txt", "inner");
  write("src/plain.txt", "plain");
  fs::create_symlink(dir_ / "outside/file.txt", dir_ / "src/linked.txt");
  fs::create_directory_symlink(dir_ / "outside/dir", dir_ / "src/linked-dir");
  fs::create_symlink(dir_ / "nowhere", dir_ / "src/dangling");
  ASSERT_EQ(::mkfifo((dir_ / "src/pipe").c_str(), 0644), 0);
  fs::create_directory(dir_ / "dest");

  copyTree(dir_ / "src", dir_ / "dest");

  EXPECT_EQ(readAll(dir_ / "dest/src/linked.txt"), "via link");
  EXPECT_FALSE(fs::is_symlink(dir_ / "dest/src/linked-dir"));
  EXPECT_EQ(readAll(dir_ / "dest/src/linked-dir/inner.txt"), "inner");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "dest/src/dangling")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "dest/src/pipe")));
}

TEST_F(FsHelpersTest, CopyTreeEndsOnLinkCyclesAndOnATargetInsideTheSource) {
  write("src/a/file.txt", "x");
  fs::create_directory_symlink(dir_ / "src", dir_ / "src/a/back-to-top");
  fs::create_directory_symlink(dir_ / "src/a", dir_ / "src/a/self");
  fs::create_directory(dir_ / "dest");

  copyTree(dir_ / "src", dir_ / "dest");

  EXPECT_EQ(readAll(dir_ / "dest/src/a/file.txt"), "x");
  EXPECT_FALSE(fs::exists(dir_ / "dest/src/a/back-to-top"));
  EXPECT_FALSE(fs::exists(dir_ / "dest/src/a/self"));

  // Copying a tree into one of its own folders must not copy the copy.
  copyTree(dir_ / "src", dir_ / "src/a");
  EXPECT_EQ(readAll(dir_ / "src/a/src/a/file.txt"), "x");
  EXPECT_FALSE(fs::exists(dir_ / "src/a/src/a/src"));
}

TEST_F(FsHelpersTest, CopyTreeFailures) {
  // The target is made before the source is listed.
  fs::create_directory(dir_ / "into");
  EXPECT_THROW(copyTree(dir_ / "missing", dir_ / "into"), IoError);
  EXPECT_TRUE(fs::is_directory(dir_ / "into/missing"));

  write("src/x.txt", "x");
  write("dest/src", "a file where the directory should go");
  EXPECT_THROW(copyTree(dir_ / "src", dir_ / "dest"), IoError);
}

TEST_F(FsHelpersTest, CopyTreeStopsAtAnUnlistableFolderAndKeepsWhatItCopied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can list any folder";
  write("src/top.txt", "t");
  write("src/locked/inner.txt", "i");
  ::chmod((dir_ / "src/locked").c_str(), 0);
  fs::create_directory(dir_ / "dest");

  EXPECT_THROW(copyTree(dir_ / "src", dir_ / "dest"), IoError);
  ::chmod((dir_ / "src/locked").c_str(), 0755);
  EXPECT_EQ(readAll(dir_ / "dest/src/top.txt"), "t");
}

}  // namespace
}  // namespace velmo::util
