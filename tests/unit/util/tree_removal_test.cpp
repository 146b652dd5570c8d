/*
 * Checks removing a tree, emptying and creating a folder that velmo keeps for itself, and sweeping
 * up stale temporary files. The rule behind nearly all of it is that links are handled as entries
 * and not followed: the fixture plants files in "outside", the tests aim links at them, and the
 * contents must survive. A failed removeTree is reported through its returned text, while the
 * functions for velmo's own folders throw an IoError.
 */
#include "velmo/util/tree_removal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

/// Every test has a folder "outside" with a file in it that links point at;
/// whatever is removed, it must be whole afterwards.
class TreeRemovalTest : public velmo::test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    write("outside/keep.txt", "precious");
    fs::create_directories(dir() / "outside" / "inner");
    write("outside/inner/deep.txt", "deep");
  }

  void expectOutsideWhole() {
    EXPECT_EQ(read("outside/keep.txt"), "precious");
    EXPECT_EQ(read("outside/inner/deep.txt"), "deep");
  }

  // The path is just a name; each test decides what is put there, if anything.
  fs::path tree() const { return dir() / "tree"; }
};

struct RemovalCase {
  const char* name;
  // Builds what is to be removed at "tree"; the test directory is passed too, so that links can
  // lead out of the tree.
  std::function<void(const fs::path& dir, const fs::path& tree)> make;
};

TEST_F(TreeRemovalTest, RemovesTheTreeAndNothingALinkLeadsTo) {
  const std::vector<RemovalCase> cases = {
      {"plain tree",
       [](const fs::path&, const fs::path& tree) {
         fs::create_directories(tree / "sub" / "deeper");
         test_support::writeFile(tree / "a", "a");
         test_support::writeFile(tree / ".hidden", "h");
         test_support::writeFile(tree / "sub" / "deeper" / "c", "c");
       }},
      {"link to a folder inside",
       [](const fs::path& dir, const fs::path& tree) {
         fs::create_directories(tree);
         test_support::writeFile(tree / "a", "a");
         fs::create_directory_symlink(dir / "outside", tree / "absolute");
         // A relative link is resolved from the folder it stands in, so this one leads to the same
         // "outside" as the absolute one.
         fs::create_directory_symlink("../outside", tree / "relative");
         fs::create_symlink(dir / "outside" / "keep.txt", tree / "to-a-file");
       }},
      {"link as the root itself",
       [](const fs::path& dir, const fs::path& tree) {
         // The tree's own path is a link here. The link has to go while the folder behind it keeps
         // its content.
         fs::create_directory_symlink(dir / "outside", tree);
       }},
      {"nested links",
       [](const fs::path& dir, const fs::path& tree) {
         fs::create_directories(tree / "sub" / "deeper");
         // From tree/sub, two steps up is the test's own directory, so following this link would
         // remove everything, "outside" included.
         fs::create_directory_symlink("../..", tree / "sub" / "up");
         fs::create_directory_symlink("../../../outside", tree / "sub" / "deeper" / "out");
         // Leads back to a folder of the same tree; a removal that followed it would meet the same
         // entries again.
         fs::create_directory_symlink(tree / "sub", tree / "loop");
         fs::create_directory_symlink(dir / "outside" / "inner", tree / "sub" / "inner");
       }},
      {"a FIFO, removed without being opened",
       [](const fs::path&, const fs::path& tree) {
         fs::create_directories(tree / "sub");
         // Opening a pipe that has no partner could block, and removing a name does not need it
         // opened.
         ASSERT_EQ(::mkfifo((tree / "sub" / "pipe").c_str(), 0644), 0);
         ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0644), 0);
       }},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so each relies on the previous removal having left it free.
    c.make(dir(), tree());
    EXPECT_EQ(removeTree(tree()), std::nullopt);
    // Asks about the entry itself: a dangling link left at the path would pass a check that
    // follows links.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree())));
    expectOutsideWhole();
  }
}

TEST_F(TreeRemovalTest, EmptyingKeepsTheFolderAndTakesLinksInsideAsLinks) {
  fs::create_directories(tree() / "sub");
  write("tree/a", "a");
  fs::create_directory_symlink(dir() / "outside", tree() / "out");
  fs::create_directory_symlink("../../outside", tree() / "sub" / "out");

  emptyOwnFolder(tree());

  // Checked without following, so a link put in the folder's place would not pass for the folder.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(tree())));
  EXPECT_TRUE(fs::is_empty(tree()));
  expectOutsideWhole();
  // Nothing there is nothing to empty.
  EXPECT_NO_THROW(emptyOwnFolder(dir() / "missing"));
}

TEST_F(TreeRemovalTest, ALinkOrAFileWhereTheToolsFolderShouldBeIsRefusedByName) {
  fs::create_directory_symlink(dir() / "outside", dir() / "linked");
  // This link stands inside "outside" and leads to its parent; the refusal concerns the last
  // component of the path given.
  fs::create_directory_symlink("..", dir() / "outside" / "up");
  write("file", "not a folder");
  struct Refusal {
    fs::path path;
    std::string says;
  };
  for (const Refusal& refusal : std::vector<Refusal>{{dir() / "linked", "a symbolic link"},
                                                     {dir() / "outside" / "up", "a symbolic link"},
                                                     {dir() / "file", "not a folder"}}) {
    SCOPED_TRACE(refusal.path);
    const std::string expected = refusal.path.string() + ": " + refusal.says +
                                 " stands where velmo keeps a folder of its own; refused, and "
                                 "left as it is";
    // The three functions must refuse with the same words, the mere question isOwnFolder included:
    // something else in the folder's place is an error there and not a "false".
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { emptyOwnFolder(refusal.path); },
             [&] { createOwnFolder(refusal.path); },
             [&] { (void)isOwnFolder(refusal.path); },
         }) {
      try {
        call();
        ADD_FAILURE() << "not refused";
      } catch (const IoError& error) {
        EXPECT_EQ(error.what(), expected);
      }
    }
    expectOutsideWhole();
  }
  // The link still has its old text, so it was neither removed nor made anew.
  EXPECT_EQ(fs::read_symlink(dir() / "linked"), dir() / "outside");
  EXPECT_EQ(read("file"), "not a folder");
}

TEST_F(TreeRemovalTest, OwnFolderIsMadeOrAcceptedWhenItIsOne) {
  // A missing folder is a plain "no", unlike a link or a file in its place.
  EXPECT_FALSE(isOwnFolder(tree()));
  createOwnFolder(tree());
  EXPECT_TRUE(isOwnFolder(tree()));
  EXPECT_NO_THROW(createOwnFolder(tree()));
  // Just the last folder is made; a missing parent is an error.
  EXPECT_THROW(createOwnFolder(dir() / "missing" / "below"), IoError);
}

TEST_F(TreeRemovalTest, StaleTemporaryFilesGoAndLiveOnesAndLookAlikesStay) {
  const std::vector<std::string> stale = {"a.velmo-000000001.tmp", "sub/b.velmo-000000002.tmp",
                                          "sub/deeper/c.velmo-000000003.tmp"};
  // None of these may go: the first is locked below, the second lacks the marker, the third has
  // one digit where the stale names have nine, and the last is an ordinary file.
  const std::vector<std::string> kept = {"live.velmo-000000004.tmp", "notes.tmp",
                                         "sub/d.velmo-5.tmp", "sub/plain.txt"};
  for (const std::string& name : stale) write("tree/" + name, "half");
  for (const std::string& name : kept) write("tree/" + name, "kept");
  fs::create_directory_symlink(dir() / "outside", tree() / "sub" / "out");
  write("outside/e.velmo-000000006.tmp", "not ours");
  // The name fits the pattern, but the entry is a link and therefore stays.
  fs::create_symlink("anywhere", tree() / "link.velmo-000000007.tmp");
  // A held lock is what marks a temporary file as still in use. The sweep runs in this same
  // process and is still kept off, since two openings exclude each other.
  auto live = FileLock::tryLock(tree() / "live.velmo-000000004.tmp");
  ASSERT_TRUE(live);

  // Without the second argument the search stays in the folder itself: stale[0] lies there and
  // goes, stale[1] lies in "sub" and stays.
  removeStaleTemporaryFiles(tree());
  EXPECT_FALSE(fs::exists(tree() / stale[0]));
  EXPECT_TRUE(fs::exists(tree() / stale[1]));

  removeStaleTemporaryFiles(tree(), TemporarySearch::Tree);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(tree() / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(read("tree/" + name), "kept") << name;
  // The matching file lies behind the link tree/sub/out, so the search through the subfolders must
  // not enter links.
  EXPECT_EQ(read("outside/e.velmo-000000006.tmp"), "not ours");
  EXPECT_TRUE(fs::is_symlink(tree() / "link.velmo-000000007.tmp"));
  // Through a link in the folder's place, nothing.
  fs::create_directory_symlink(dir() / "outside", dir() / "linked");
  removeStaleTemporaryFiles(dir() / "linked", TemporarySearch::Tree);
  EXPECT_EQ(read("outside/e.velmo-000000006.tmp"), "not ours");
}

TEST_F(TreeRemovalTest, AMissingPathIsAFailureNamingIt) {
  // The failure is returned as the path followed by the system's text for a missing entry; success
  // would be an empty optional.
  EXPECT_EQ(removeTree(dir() / "missing"),
            (dir() / "missing").string() + ": No such file or directory");
}

}  // namespace
}  // namespace velmo::util
