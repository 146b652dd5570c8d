/*
 * Builds small directory trees and checks which directory findWorkspaceRoot() picks when it looks
 * for a ".velmo" directory from a starting point upwards. The spelling of the returned path is
 * checked too: the starting directory comes back unchanged, an ancestor with a slash added.
 */
#include "velmo/cli/workspace_discovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace velmo::cli {
namespace {

namespace fs = std::filesystem;

class FindWorkspaceRoot : public velmo::test_support::TempDirTest {};

TEST_F(FindWorkspaceRoot, TheWorkingDirectoryItselfComesBackAsGiven) {
  fs::create_directories(dir() / "ws" / ".velmo");
  EXPECT_EQ(findWorkspaceRoot(dir() / "ws"), dir() / "ws");
  // Looks at the last character itself, to make plain that no slash was added in this case.
  EXPECT_EQ(findWorkspaceRoot(dir() / "ws")->native().back(), 's');
}

TEST_F(FindWorkspaceRoot, AnAncestorComesBackWithAFinalSlash) {
  fs::create_directories(dir() / "ws" / ".velmo");
  fs::create_directories(dir() / "ws" / "problem" / "sub");
  // Comparing the native strings pins the final slash as part of the result.
  EXPECT_EQ(findWorkspaceRoot(dir() / "ws" / "problem" / "sub")->native(),
            (dir() / "ws").native() + "/");
}

TEST_F(FindWorkspaceRoot, TheInnermostWorkspaceWins) {
  fs::create_directories(dir() / "outer" / ".velmo");
  fs::create_directories(dir() / "outer" / "inner" / ".velmo");
  fs::create_directories(dir() / "outer" / "inner" / "p");
  EXPECT_EQ(findWorkspaceRoot(dir() / "outer" / "inner" / "p")->native(),
            (dir() / "outer" / "inner").native() + "/");
}

TEST_F(FindWorkspaceRoot, APlainFileNamedDotVelmoDoesNotCount) {
  fs::create_directories(dir() / "ws" / ".velmo");
  fs::create_directories(dir() / "ws" / "sub");
  // The file sits in the starting directory, so the search has to pass over it and go on to the
  // real workspace one level up.
  test_support::writeFile(dir() / "ws" / "sub" / ".velmo", "");
  EXPECT_EQ(findWorkspaceRoot(dir() / "ws" / "sub")->native(), (dir() / "ws").native() + "/");
}

TEST_F(FindWorkspaceRoot, ASymbolicLinkToADirectoryCounts) {
  fs::create_directories(dir() / "target");
  fs::create_directories(dir() / "ws");
  // The entry is itself a link, so it counts only if the check follows it to the target directory.
  fs::create_directory_symlink(dir() / "target", dir() / "ws" / ".velmo");
  EXPECT_EQ(findWorkspaceRoot(dir() / "ws"), dir() / "ws");
}

TEST_F(FindWorkspaceRoot, NothingAboveGivesNoRoot) {
  fs::create_directories(dir() / "a" / "b");
  // The scratch directory lives under /tmp; no test machine keeps a workspace above it.
  EXPECT_EQ(findWorkspaceRoot(dir() / "a" / "b"), std::nullopt);
}

TEST(FindWorkspaceRootAtTop, TheFileSystemRootIsNeverExamined) {
  EXPECT_EQ(findWorkspaceRoot("/"), std::nullopt);
}

}  // namespace
}  // namespace velmo::cli
