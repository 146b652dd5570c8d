/*
 * Checks that the test list is built from the folder's case files: a lone case1.in, with no
 * expected output, is listed as "case1 Run".
 */
#include "velmo/commands/update_tests_command.h"

#include <gtest/gtest.h>

#include "support/command_fixture.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

using UpdateTestsCommandTest = test_support::CommandFixture;

TEST_F(UpdateTestsCommandTest, NeedsNoProblemFiles) {
  fs::create_directories(dir());
  write(dir() / "case1.in", "1");
  EXPECT_EQ(run(updateTestsCommand), "");
  EXPECT_EQ(read(testList()), "case1 Run\n");
}

}  // namespace
}  // namespace velmo::commands
