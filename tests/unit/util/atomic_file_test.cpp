/*
 * Checks file replacement through a temporary file that takes the target's place on commit, along
 * with recognising and cleaning up such files, replacing a file by a symbolic link, and postponing
 * flushes for a folder. The tests work in a temporary folder and list it afterwards, so a leftover
 * temporary file shows up as an extra name.
 */
#include "velmo/util/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/file_lock.h"
#include "velmo/util/io_error.h"
#include "velmo/util/tree_removal.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public velmo::test_support::TempDirTest {
 protected:
  // Covers the top level of the folder alone, in no particular order, so the tests compare a
  // single name or the count.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir())) {
      found.push_back(entry.path().filename().string());
    }
    return found;
  }
};

TEST_F(AtomicFileTest, TheTargetChangesOnlyOnCommit) {
  const fs::path target = dir() / "main.cpp";
  velmo::test_support::writeFile(target, "old");
  {
    // The closing brace destroys this object without a commit, which is the abandonment checked
    // below.
    AtomicFile file(target);
    file.write("half of the new");
    EXPECT_EQ(velmo::test_support::readFile(target), "old");
  }
  // Abandoned: the target stays and the temporary file is gone.
  EXPECT_EQ(velmo::test_support::readFile(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"main.cpp"});

  AtomicFile file(target);
  file.write("new");
  file.commit();
  EXPECT_EQ(velmo::test_support::readFile(target), "new");
  // The object is still alive here, so it is the commit, not the destructor, that made the
  // temporary name disappear.
  EXPECT_EQ(names(), std::vector<std::string>{"main.cpp"});
}

TEST_F(AtomicFileTest, TheTemporaryFileHasTheNameTheToolRecognisesAndIsLockedWhileItLives) {
  const fs::path target = dir() / "main.cpp";
  AtomicFile file(target);
  const std::string name = file.temporaryPath().filename().string();
  EXPECT_TRUE(isTemporaryFileName(name)) << name;
  EXPECT_EQ(name.size(), std::string("main.cpp").size() + kTemporaryNameExtraBytes);
  // Another opening, as a cleanup makes, is refused the lock.
  EXPECT_FALSE(FileLock::tryLock(file.temporaryPath()));
  // A cleanup meanwhile leaves the live file alone, and the commit succeeds.
  removeStaleTemporaryFiles(dir());
  file.write("new");
  file.commit();
  EXPECT_EQ(velmo::test_support::readFile(target), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"main.cpp"});

  // A match needs something before the marker, exactly nine digits and .tmp at the very end. The
  // row ending in 8a has nine characters there, so a check of length alone would accept it.
  for (const char* other :
       {"main.cpp", "main.cpp.tmp", "x.velmo-12345678.tmp", "x.velmo-1234567890.tmp",
        "x.velmo-12345678a.tmp", ".velmo-123456789.tmp", "x.velmo-123456789.tmpx"}) {
    EXPECT_FALSE(isTemporaryFileName(other)) << other;
  }
  EXPECT_TRUE(isTemporaryFileName("case1.in.velmo-000000000.tmp"));
}

TEST_F(AtomicFileTest, ReplaceWithSymlinkPutsTheLinkInPlaceOfAFile) {
  const fs::path target = dir() / "link";
  velmo::test_support::writeFile(target, "a file");
  replaceWithSymlink(target, "../elsewhere");
  // Reads the link's own text without following it, so ../elsewhere need not exist.
  EXPECT_EQ(fs::read_symlink(target), "../elsewhere");
  EXPECT_EQ(names(), std::vector<std::string>{"link"});
  EXPECT_THROW(replaceWithSymlink(dir() / "no" / "link", "x"), IoError);
}

TEST_F(AtomicFileTest, DeferredCommitsAreInPlaceAtOnceAndFlushedTogether) {
  const fs::path staged = dir() / "staged";
  const fs::path other = dir() / "other";
  fs::create_directories(staged / "inner");
  fs::create_directory(other);
  auto commitText = [](const fs::path& target, std::string_view text) {
    AtomicFile file(target);
    file.write(text);
    file.commit();
  };
  // Held by pointer so that it can end before inner does; as plain locals they would end in the
  // reverse order of their creation.
  auto outer = std::make_unique<DeferredFlush>(staged);
  DeferredFlush inner(other);
  commitText(staged / "a", "a");
  commitText(staged / "inner" / "b", "b");
  commitText(other / "c", "c");
  commitText(dir() / "outside", "outside");
  // A file may vanish between its commit and the flush, and the flush has to cope with that.
  fs::remove(staged / "a");
  commitText(staged / "a2", "a2");
  // Deferrals end in any order; the one left still covers its folder.
  outer->flush();
  outer.reset();
  // Committed after the first deferral has ended and while the second still holds for this folder.
  commitText(other / "d", "d");
  inner.flush();
  // Whether data reached the disk cannot be seen from here; the check is that no content is lost
  // on the way.
  for (const auto& [path, text] :
       std::vector<std::pair<fs::path, std::string>>{{staged / "inner" / "b", "b"},
                                                     {staged / "a2", "a2"},
                                                     {other / "c", "c"},
                                                     {other / "d", "d"},
                                                     {dir() / "outside", "outside"}}) {
    EXPECT_EQ(velmo::test_support::readFile(path), text) << path;
  }
  // The names are staged, other and outside; a temporary file left beside them would make four.
  EXPECT_EQ(names().size(), 3u);
}

}  // namespace
}  // namespace velmo::util
