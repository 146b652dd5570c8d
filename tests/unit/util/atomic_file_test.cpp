#include "velmo/util/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public velmo::test_support::TempDirTest {
 protected:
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
  EXPECT_EQ(names(), std::vector<std::string>{"main.cpp"});
}

TEST_F(AtomicFileTest, ReplaceWithSymlinkPutsTheLinkInPlaceOfAFile) {
  const fs::path target = dir() / "link";
  velmo::test_support::writeFile(target, "a file");
  replaceWithSymlink(target, "../elsewhere");
  EXPECT_EQ(fs::read_symlink(target), "../elsewhere");
  EXPECT_EQ(names(), std::vector<std::string>{"link"});
  EXPECT_THROW(replaceWithSymlink(dir() / "no" / "link", "x"), IoError);
}

}  // namespace
}  // namespace velmo::util
