/*
 * Pins down path tests, directory listing, file copies and tree copies on real files in a
 * temporary directory. Copies are judged by content, mode and the names that turn up in the target
 * folder; failures by an IoError and by what is left at the target. Links and pipes recur because
 * a copy must reproduce a link as a link and must not wait on a pipe. Cases that depend on
 * permission bits run through asUnprivilegedUser, since root passes over such bits.
 */
#include "velmo/util/fs_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::modeOf;
using velmo::test_support::readFile;

class FsHelpersTest : public velmo::test_support::TempDirTest {
 protected:
  void TearDown() override {
    // Gives the owner full access to the top directory itself, not to what lies below it, before
    // the base class tears down. After a failure the mode stays as the test left it.
    if (!HasFailure()) fs::permissions(dir(), fs::perms::owner_all, fs::perm_options::add);
    TempDirTest::TearDown();
  }

  /// A file below the test's directory with the content and the mode.
  fs::path write(const fs::path& relative, const std::string& content, mode_t mode = 0644) {
    // Qualified because this function hides the base's write. The chmod that follows sets the mode
    // without regard to the umask, which a mode given at creation would be subject to.
    fs::path path = TempDirTest::write(relative, content);
    ::chmod(path.c_str(), mode);
    return path;
  }
};

/// Every entry below the root as "relative path" -> "content|mode" for files
/// and "dir" for directories, so two trees compare in one assertion.
std::map<std::string, std::string> describeTree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  // The iterator lists links to directories but does not descend into them, so a link cycle cannot
  // make this loop endless.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string key = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      tree[key] = "dir";
    } else {
      // The mode is printed in decimal: a file holding "h" with mode 0600 becomes "h|384".
      tree[key] = readFile(entry.path()) + "|" + std::to_string(modeOf(entry.path()));
    }
  }
  return tree;
}

TEST_F(FsHelpersTest, PathTestsFollowLinksAndAnswerFalseOnFailure) {
  fs::path file = write("f.txt", "x");
  fs::create_directory(dir() / "d");
  fs::create_symlink(file, dir() / "link-to-file");
  fs::create_directory_symlink(dir() / "d", dir() / "link-to-dir");
  fs::create_symlink(dir() / "missing", dir() / "dangling");
  ASSERT_EQ(::mkfifo((dir() / "pipe").c_str(), 0644), 0);

  struct Case {
    fs::path path;
    bool isFile;
    bool isDirectory;
  };
  // The pipe counts as a file, so the file test means "exists and is not a directory", not "is a
  // regular file". A dangling link, a missing path and a path below a plain file answer false to
  // both questions instead of throwing.
  std::vector<Case> cases = {
      {file, true, false},
      {dir() / "d", false, true},
      {dir() / "link-to-file", true, false},
      {dir() / "link-to-dir", false, true},
      {dir() / "dangling", false, false},
      {dir() / "pipe", true, false},
      {dir() / "missing", false, false},
      {dir() / "f.txt" / "below-a-file", false, false},
  };
  // Answers come back in the order of the paths, one for each, so the expectations are kept as
  // parallel lists.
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

TEST_F(FsHelpersTest, ListDirectoryKeepsTheSpellingOfTheDirectory) {
  write("d/b.txt", "b");
  write("d/.hidden", "h");
  fs::create_directory(dir() / "d/sub");
  fs::create_symlink(dir() / "nowhere", dir() / "d/dangling");

  // Entries are the given spelling joined with the name and are not normalized: listing "d/sub/.."
  // gives "d/sub/../b.txt".
  for (const fs::path& spelling : {dir() / "d", dir() / "d/./", dir() / "d/sub/.."}) {
    std::vector<fs::path> entries = listDirectory(spelling);
    // The order of a directory listing is not fixed, so it is sorted before comparing.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{spelling / ".hidden", spelling / "b.txt",
                                              spelling / "dangling", spelling / "sub"}))
        << spelling;
  }
  // An empty folder gives no entries, so "." and ".." are not reported either.
  EXPECT_TRUE(listDirectory(dir() / "d/sub").empty());
}

TEST_F(FsHelpersTest, ListDirectoryFailuresNameTheDirectory) {
  fs::path file = write("f.txt", "x");
  for (const fs::path& path : {dir() / "missing", file}) {
    try {
      listDirectory(path);
      ADD_FAILURE() << "listed " << path;
    } catch (const IoError& error) {
      // Finding the text at position 0 with rfind(..., 0) means "starts with". The rest of the
      // message, the reason, is left open here.
      EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": list directory: ", 0), 0u)
          << error.what();
    }
  }
}

// A path lies within itself. "/a/bc" begins with the characters of "/a/b", but its second
// component is "bc", so a plain text prefix would give the wrong answer.
TEST(IsWithinTest, ComparesWholeComponents) {
  EXPECT_TRUE(isWithin("/a/b/c", "/a/b"));
  EXPECT_TRUE(isWithin("/a/b", "/a/b"));
  EXPECT_FALSE(isWithin("/a/bc", "/a/b"));
  EXPECT_FALSE(isWithin("/a", "/a/b"));
  EXPECT_TRUE(isWithin("/a", "/"));
}

TEST(SelectFlagged, KeepsFlaggedValuesUpToTheShorterList) {
  struct Case {
    std::vector<std::string> values;
    std::vector<bool> flags;
    std::vector<std::string> expected;
  };
  // Flags and values pair up by position and the longer list's tail is ignored: one flag for three
  // values can select just "a", and a fourth flag has nothing to select.
  std::vector<Case> cases = {
      {{"a", "b", "c"}, {true}, {"a"}},
      {{"a", "b", "c"}, {false, true, true, false}, {"b", "c"}},
      {{}, {true, true}, {}},
      {{"a", "b"}, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selectFlagged(c.values, c.flags), c.expected);
}

TEST_F(FsHelpersTest, CopyFileWritesTheTargetPathWithTheSourceBytesAndMode) {
  // The explicit length keeps the bytes after the embedded zero, where a C string would end. The
  // 10 bytes include the literal's own closing zero.
  const std::string bytes("3\r\n\0\xff end", 10);
  fs::path source = write("p/case1.out", bytes, 0604);
  // The old target is longer and has another mode, so a copy that failed to shorten it or kept its
  // 0600 would show up below.
  write("t/case1.etalon", "previous, longer content that must go away", 0600);

  copyFile(source, dir() / "t/case1.etalon");

  EXPECT_EQ(readFile(dir() / "t/case1.etalon"), bytes);
  EXPECT_EQ(modeOf(dir() / "t/case1.etalon"), 0604u);
  // The target is the exact path passed in; the source's own file name plays no part.
  EXPECT_FALSE(fs::exists(dir() / "t/case1.out"));

  // A new target is created, an empty source gives an empty target.
  fs::path empty = write("p/empty.cpp", "", 0755);
  copyFile(empty, dir() / "t/submission.cpp");
  EXPECT_EQ(readFile(dir() / "t/submission.cpp"), "");
  EXPECT_EQ(modeOf(dir() / "t/submission.cpp"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileDropsSetIdBitsButKeepsTheRest) {
  fs::path source = write("tool", "#!/bin/sh\n", 06755);
  // Some file systems or mounts drop these bits on chmod. Without them in the source the test
  // would prove nothing, so it is skipped.
  if (modeOf(source) != 06755u) GTEST_SKIP() << "the file system refused the set-ID bits";

  copyFile(source, dir() / "copy");

  // 06755 without the set-user-ID and set-group-ID bits (06000) leaves 0755.
  EXPECT_EQ(modeOf(dir() / "copy"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileRefusesToCopyAFileOntoItself) {
  fs::path source = write("p/a.out", "precious");
  // A hard link is the same file under an unrelated name, so comparing path texts cannot detect
  // it; the identity of the file has to be compared.
  fs::create_hard_link(source, dir() / "hard.out");
  fs::create_symlink(source, dir() / "soft.out");

  for (const fs::path& target :
       {source, dir() / "p/./a.out", dir() / "hard.out", dir() / "soft.out"}) {
    EXPECT_THROW(copyFile(source, target), IoError) << target;
    // The other direction matters as well: putting soft.out, as a link, in the place of a.out
    // would leave a link that points at itself and lose the content.
    EXPECT_THROW(copyFile(target, source), IoError) << target;
  }
  EXPECT_EQ(readFile(source), "precious");
}

TEST_F(FsHelpersTest, CopyFileFailuresLeaveTheTargetAlone) {
  fs::path target = write("t/kept.etalon", "old");
  fs::create_directory(dir() / "d");

  EXPECT_THROW(copyFile(dir() / "missing.out", target), IoError);
  EXPECT_THROW(copyFile(dir() / "d", target), IoError);  // a directory is not copied as a file
  // Both failures come from the source, so the target must not have been emptied or replaced
  // before the source was found usable.
  EXPECT_EQ(readFile(target), "old");

  // Here the target does not exist yet, and a failed copy must not leave an empty one behind.
  EXPECT_THROW(copyFile(dir() / "d", dir() / "t/new.etalon"), IoError);
  EXPECT_FALSE(fs::exists(dir() / "t/new.etalon"));

  fs::path source = write("a.out", "a");
  EXPECT_THROW(copyFile(source, dir() / "no-such-dir/a.etalon"), IoError);
  EXPECT_THROW(copyFile(source, dir() / "d"), IoError);  // nor copied onto a directory
  // Missing parent folders of a target are an error; copyFile does not make them.
  EXPECT_FALSE(fs::exists(dir() / "no-such-dir"));
}

TEST_F(FsHelpersTest, CopyFileToDirKeepsWholeNameBytesAndMode) {
  const std::string bytes("line\r\n\0\xff\xfe end", 14);
  // The name has two extensions, so a copy that rebuilt it from a stem and one extension would
  // miss the expected path.
  fs::path source = write("p/case1.in.old", bytes, 0750);
  fs::create_directory(dir() / "t");
  write("t/case1.in.old", "previous, longer content that must go away");

  copyFileToDir(source, dir() / "t");

  EXPECT_EQ(readFile(dir() / "t/case1.in.old"), bytes);
  EXPECT_EQ(modeOf(dir() / "t/case1.in.old"), 0750u);
}

TEST_F(FsHelpersTest, CopyFileToDirDropsSetIdBitsButKeepsTheRest) {
  fs::path source = write("tool", "#!/bin/sh\n", 06755);
  // Without the set-ID bits in the source there is nothing to drop, hence the skip.
  if (modeOf(source) != 06755u) GTEST_SKIP() << "the file system refused the set-ID bits";
  fs::create_directory(dir() / "t");

  copyFileToDir(source, dir() / "t");

  EXPECT_EQ(modeOf(dir() / "t/tool"), 0755u);
}

TEST_F(FsHelpersTest, CopyFileCopiesALinkAsALinkNeverWhatItLeadsTo) {
  write("p/real.txt", "content");
  fs::create_symlink("real.txt", dir() / "p/alias.txt");
  // Following this link or "up" would make a whole folder the source of a file copy, which is
  // refused elsewhere; copying them succeeds because the link itself is what gets copied.
  fs::create_symlink("/", dir() / "p/rootlink");
  fs::create_symlink("..", dir() / "p/up");
  fs::create_directory(dir() / "t");

  for (const char* name : {"alias.txt", "rootlink", "up"}) {
    copyFileToDir(dir() / "p" / name, dir() / "t");
    // The link text is compared, not what it leads to: "real.txt" is copied unchanged although no
    // such file exists in "t", so the copied alias dangles there.
    EXPECT_EQ(fs::read_symlink(dir() / "t" / name), fs::read_symlink(dir() / "p" / name)) << name;
  }

  // Anchored: a relative link still leads to the original's file from elsewhere.
  copyFile(dir() / "p/alias.txt", dir() / "t/anchored.txt", LinkText::Anchored);
  EXPECT_TRUE(fs::is_symlink(dir() / "t/anchored.txt"));
  EXPECT_EQ(readFile(dir() / "t/anchored.txt"), "content");
  // An absolute link text leads to the same place from anywhere, so anchoring leaves it as it was.
  copyFile(dir() / "p/rootlink", dir() / "t/root2", LinkText::Anchored);
  EXPECT_EQ(fs::read_symlink(dir() / "t/root2"), "/");
}

TEST_F(FsHelpersTest, CopyFileRefusesANamedPipeWithoutWaitingOnIt) {
  // Opening a pipe for reading blocks until a writer comes, and none ever does here. A copy that
  // opened it plainly would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((dir() / "case9.in").c_str(), 0644), 0);
  EXPECT_THROW(copyFile(dir() / "case9.in", dir() / "copy"), IoError);
  EXPECT_FALSE(fs::exists(dir() / "copy"));
}

TEST_F(FsHelpersTest, CopyFileLeavesNoTemporaryFileBehind) {
  write("p/a.out", "new");
  write("t/a.etalon", "old");
  copyFileToDir(dir() / "p/a.out", dir() / "t");
  EXPECT_EQ(readFile(dir() / "t/a.out"), "new");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir() / "t")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The whole folder is compared, so a temporary name left beside the finished copy would be found
  // whatever it is called.
  EXPECT_EQ(names, (std::vector<std::string>{"a.etalon", "a.out"}));
}

TEST_F(FsHelpersTest, CopyFileToDirRefusesToCopyAFileOntoItself) {
  fs::path source = write("p/case1.in", "precious");
  fs::create_directory(dir() / "q");
  // The hard link has the same file name in another folder, so copying it to "p" aims at the very
  // file it shares its content with.
  fs::create_hard_link(source, dir() / "q/case1.in");

  EXPECT_THROW(copyFileToDir(source, dir() / "p"), IoError);
  EXPECT_THROW(copyFileToDir(dir() / "q/case1.in", dir() / "p"), IoError);
  EXPECT_EQ(readFile(source), "precious");
}

TEST_F(FsHelpersTest, CopyFileToDirFailures) {
  fs::path source = write("a.txt", "a");
  // create_directories makes "a.txt" itself a folder here, so the last component of the target
  // path is already taken by a directory.
  fs::create_directories(dir() / "t/a.txt");  // a directory where the file should go
  EXPECT_THROW(copyFileToDir(dir() / "missing.txt", dir() / "t"), IoError);
  EXPECT_THROW(copyFileToDir(source, dir() / "no-such-dir"), IoError);
  EXPECT_THROW(copyFileToDir(source, dir() / "t"), IoError);
  EXPECT_THROW(copyFileToDir(dir() / "t", dir()), IoError);  // a directory is not copied as a file
  EXPECT_FALSE(fs::exists(dir() / "no-such-dir"));
}

TEST_F(FsHelpersTest, CopyFileToDirOntoAReadOnlyCopyFails) {
  // Root may write to a read-only file, so the refusal can be seen just as an ordinary user.
  test_support::asUnprivilegedUser(dir(), [&] {
    fs::path source = write("ro.txt", "r", 0444);
    fs::create_directory(dir() / "t");
    copyFileToDir(source, dir() / "t");
    EXPECT_EQ(modeOf(dir() / "t/ro.txt"), 0444u);
    // Replacing a file by rename needs write permission on the folder, not on the old file, so
    // rename alone would not refuse this. The read-only target has to be respected on its own
    // account.
    EXPECT_THROW(copyFileToDir(source, dir() / "t"), IoError);
  });
}

TEST_F(FsHelpersTest, CopyTreeCopiesNamesContentsAndModesExactly) {
  write("p/.velmoproblem/config", "[problem]\nlanguage: c++\n\n");
  write("p/.velmoproblem/.hidden", "h", 0600);
  write("p/.velmoproblem/test/case1.in", "1 2\n");
  write("p/.velmoproblem/test/case1.out", "3\n");
  write("p/.velmoproblem/results.old/report.v2.txt", "old report");
  write("p/.velmoproblem/results.old/deeper/.more/x", "deep");
  write("p/.velmoproblem/run.sh", "#!/bin/sh\necho hi\n", 0755);
  // An empty folder has no file that would bring it along, so it has to be copied for its own
  // sake.
  fs::create_directories(dir() / "p/.velmoproblem/empty.dir");
  fs::create_directory(dir() / "dest");

  // The second argument is the parent: the source folder arrives below it under its own name.
  copyTree(dir() / "p/.velmoproblem", dir() / "dest");

  EXPECT_EQ(describeTree(dir() / "dest/.velmoproblem"), describeTree(dir() / "p/.velmoproblem"));
  EXPECT_EQ(modeOf(dir() / "dest/.velmoproblem/run.sh"), 0755u);
}

TEST_F(FsHelpersTest, CopyTreeMergesIntoAnExistingTarget) {
  write("src/d/shared.txt", "new");
  write("src/d/sub/only-source.txt", "s");
  write("dest/d/shared.txt", "old");
  write("dest/d/sub/only-target.txt", "t");

  // Where both sides have a file the source wins; what exists just in the target stays, also
  // inside shared subfolders.
  copyTree(dir() / "src/d", dir() / "dest");

  EXPECT_EQ(readFile(dir() / "dest/d/shared.txt"), "new");
  EXPECT_EQ(readFile(dir() / "dest/d/sub/only-source.txt"), "s");
  EXPECT_EQ(readFile(dir() / "dest/d/sub/only-target.txt"), "t");
}

TEST_F(FsHelpersTest, CopyTreeCopiesLinksAsLinksAndSkipsWhatIsNeitherFileNorDirectory) {
  write("outside/file.txt", "via link");
  write("outside/dir/inner.txt", "inner");
  write("src/plain.txt", "plain");
  fs::create_symlink(dir() / "outside/file.txt", dir() / "src/linked.txt");
  fs::create_directory_symlink(dir() / "outside/dir", dir() / "src/linked-dir");
  fs::create_symlink(dir() / "nowhere", dir() / "src/dangling");
  // Following this link would start copying the whole file system.
  fs::create_directory_symlink("/", dir() / "src/rootlink");
  // A tree copy passes over a pipe without an error, whereas copyFile throws when a pipe is its
  // source.
  ASSERT_EQ(::mkfifo((dir() / "src/pipe").c_str(), 0644), 0);
  fs::create_directory(dir() / "dest");

  copyTree(dir() / "src", dir() / "dest");

  EXPECT_EQ(readFile(dir() / "dest/src/plain.txt"), "plain");
  for (const char* name : {"linked.txt", "linked-dir", "dangling", "rootlink"}) {
    EXPECT_TRUE(fs::is_symlink(dir() / "dest/src" / name)) << name;
    // Equal link texts show that the links were taken over literally, even the one whose target
    // does not exist.
    EXPECT_EQ(fs::read_symlink(dir() / "dest/src" / name), fs::read_symlink(dir() / "src" / name));
  }
  // Looks at the entry itself, so nothing of any kind may stand under this name.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir() / "dest/src/pipe")));
}

TEST_F(FsHelpersTest, CopyTreeKeepsLinkCyclesAsLinksAndSkipsATargetInsideTheSource) {
  write("src/a/file.txt", "x");
  // The link leads back to the top of the source, so a copy that followed links would go round
  // without end.
  fs::create_directory_symlink(dir() / "src", dir() / "src/a/back-to-top");
  fs::create_directory(dir() / "dest");

  copyTree(dir() / "src", dir() / "dest");

  EXPECT_EQ(readFile(dir() / "dest/src/a/file.txt"), "x");
  EXPECT_TRUE(fs::is_symlink(dir() / "dest/src/a/back-to-top"));

  // Copying a tree into one of its own folders must not copy the copy.
  copyTree(dir() / "src", dir() / "src/a");
  // The copy lands in src/a/src, a folder that lies inside the source being read. It has to be
  // left out when "a" is copied, or src/a/src/a/src would appear and the nesting would go on.
  EXPECT_EQ(readFile(dir() / "src/a/src/a/file.txt"), "x");
  EXPECT_FALSE(fs::exists(dir() / "src/a/src/a/src"));
}

TEST_F(FsHelpersTest, CopyTreeFailures) {
  // The target is made before the source is listed.
  fs::create_directory(dir() / "into");
  // The exception does not undo the step before it: the empty target folder stays.
  EXPECT_THROW(copyTree(dir() / "missing", dir() / "into"), IoError);
  EXPECT_TRUE(fs::is_directory(dir() / "into/missing"));

  write("src/x.txt", "x");
  // A plain file stands where the folder "src" has to be made, so merging is impossible.
  write("dest/src", "a file where the directory should go");
  EXPECT_THROW(copyTree(dir() / "src", dir() / "dest"), IoError);
}

TEST_F(FsHelpersTest, CopyTreeStopsAtAnUnlistableFolderAndKeepsWhatItCopied) {
  test_support::asUnprivilegedUser(dir(), [&] {
    write("src/top.txt", "t");
    // Its mode is set to 0 next, which stops an ordinary user from listing it; root could still do
    // so.
    write("src/locked/inner.txt", "i");
    ::chmod((dir() / "src/locked").c_str(), 0);
    fs::create_directory(dir() / "dest");

    EXPECT_THROW(copyTree(dir() / "src", dir() / "dest"), IoError);
    ::chmod((dir() / "src/locked").c_str(), 0755);
    // The failed copy is not rolled back. As listing order is not fixed, top.txt has to arrive
    // whether it is named before or after the locked folder. The mode was put back first so that
    // the folder can be entered again.
    EXPECT_EQ(readFile(dir() / "dest/src/top.txt"), "t");
  });
}

}  // namespace
}  // namespace velmo::util
