/*
 * Checks the life of a StagingFolder: it gets its own folder in stagingArea(root), and then either
 * moves as a whole to a free name or is removed with its object. removeStaleStagingFolders clears
 * what is left in the area without touching the problems beside it. The tests judge both by
 * counting the entries of the area.
 */
#include "velmo/import/problem_staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_workspace.h"
#include "velmo/util/io_error.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

class StagingFolderTest : public test_support::TempWorkspace {
 protected:
  // Counts files as well as folders. The iterator throws if the area does not exist, so something
  // must have been staged first.
  std::size_t staged() const {
    return std::distance(fs::directory_iterator(stagingArea(root_)), fs::directory_iterator());
  }
};

TEST_F(StagingFolderTest, MovesWholeIntoAFreeNameAndNeverOverAnything) {
  fs::create_directory(root_ / "taken");
  test_support::writeFile(root_ / "file", "a file");
  {
    StagingFolder first(root_);
    StagingFolder second(root_);
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path().parent_path(), stagingArea(root_));
    test_support::writeFile(first.path() / "problem.ini", "ini");

    // Not even an empty folder is replaced.
    EXPECT_FALSE(first.moveTo(root_ / "taken"));
    EXPECT_FALSE(first.moveTo(root_ / "file"));
    EXPECT_TRUE(fs::is_empty(root_ / "taken"));
    EXPECT_EQ(test_support::readFile(root_ / "file"), "a file");

    // The two refusals left the folder staged, so the same object can still be moved.
    EXPECT_TRUE(first.moveTo(root_ / "p"));
    EXPECT_EQ(test_support::readFile(root_ / "p" / "problem.ini"), "ini");
    EXPECT_EQ(staged(), 1u);
  }
  // The one that never moved went with its object; the moved one stays.
  EXPECT_EQ(staged(), 0u);
  EXPECT_TRUE(fs::exists(root_ / "p" / "problem.ini"));
}

TEST_F(StagingFolderTest, StaleFoldersGoAndNothingElse) {
  removeStaleStagingFolders(root_);  // no area yet
  std::optional<StagingFolder> left(std::in_place, root_);
  test_support::writeFile(left->path() / "deep" / "case1.in", "1");
  // A plain file directly in the area: the count of 0 below shows that files are swept too, not
  // just folders.
  test_support::writeFile(stagingArea(root_) / "stray", "x");
  test_support::writeFile(root_ / "p" / "problem.ini", "a problem");

  removeStaleStagingFolders(root_);
  EXPECT_EQ(staged(), 0u);
  EXPECT_TRUE(fs::exists(root_ / "p" / "problem.ini"));
  // Runs the destructor on a folder that no longer exists, which must not fail.
  left.reset();  // its folder is gone already
}

TEST_F(StagingFolderTest, AMissingWorkspaceFolderIsAnIoError) {
  fs::remove_all(root_ / ".velmo");
  EXPECT_THROW(StagingFolder{root_}, util::IoError);
}

}  // namespace
}  // namespace velmo::import
