/*
 * Runs small shell commands through runShellCommand and checks the number it returns, the
 * directory and environment the command sees, and the exception when it cannot start there.
 */
#include "velmo/sample_tests/shell_command.h"

#include <gtest/gtest.h>

#include <system_error>

#include "support/temp_dir.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDir;

// A normal exit gives 0 to 255, and death by a signal gives minus its number, so SIGKILL is -9.
// 127 is the shell's own status for a command it cannot find.
TEST(RunShellCommandTest, GivesTheExitStatusOrTheNegatedSignal) {
  TempDir dir;
  struct {
    const char* command;
    int exitCode;
  } cases[] = {
      {"true", 0},        {"exit 3", 3},          {"exit 255", 255},
      {"kill -9 $$", -9}, {"kill -TERM $$", -15}, {"no-such-program-here 2>/dev/null", 127},
  };
  for (const auto& c : cases)
    EXPECT_EQ(runShellCommand(c.command, dir.path()), c.exitCode) << c.command;
}

TEST(RunShellCommandTest, RunsInTheDirectoryWithTheEnvironment) {
  TempDir dir;
  setenv("VELMO_SHELL_TEST", "inherited", 1);
  EXPECT_EQ(runShellCommand("pwd > where; echo \"$VELMO_SHELL_TEST\" > env", dir.path()), 0);
  unsetenv("VELMO_SHELL_TEST");
  EXPECT_EQ(dir.read("where"), dir.path().string() + "\n");
  EXPECT_EQ(dir.read("env"), "inherited\n");
}

TEST(RunShellCommandTest, DirectoryThatCannotBeEnteredIsAFailure) {
  TempDir dir;
  EXPECT_THROW(runShellCommand("true", dir.path() / "absent"), std::system_error);
}

}  // namespace
}  // namespace velmo::sample_tests
