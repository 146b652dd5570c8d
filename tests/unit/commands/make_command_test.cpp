/*
 * Runs the make command and the refresh of the test list on the active problem. Make refreshes
 * first and then hands over to the problem's language, so the list is current even when the second
 * stage fails, and the tests use it to tell the stages apart.
 */
#include "velmo/commands/make_command.h"

#include "support/command_fixture.h"
#include "velmo/commands/update_tests_command.h"
#include "velmo/config/config_error.h"
#include "velmo/util/io_error.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

using MakeCommandTest = test_support::CommandFixture;

TEST_F(MakeCommandTest, ActiveProblemMustBeAnExistingDirectory) {
  struct Case {
    std::string active;
    std::string message;
  };
  write(root_ / "file", "");
  fs::create_directories(root_ / "real");
  fs::create_directory_symlink(root_ / "real", root_ / "link");
  fs::create_directories(root_ / "inside");
  const Case cases[] = {
      {"", "No active problem. Switch to an existing problem with `velmo checkout <problemID>`"},
      {"abc", "Problem abc doesn't exist"},
      {"file", "Problem file doesn't exist"},
      // A hand-edited state file cannot lead the refresh out of the workspace.
      {"../" + root_.filename().string() + "/inside",
       "Problem ../" + root_.filename().string() + "/inside doesn't exist"},
      {"link", ""},
  };
  for (const Case& c : cases) {
    activate(c.active);
    EXPECT_EQ(run(updateTestsCommand), c.message) << c.active;
    // The linked folder passes the check but has no problem state, so make would fail on it later
    // for another reason; only the refresh is tried there.
    if (!c.message.empty()) {
      EXPECT_EQ(run(makeCommand), c.message) << c.active;
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "inside" / ".velmoproblem"));
  EXPECT_TRUE(fs::exists(testList("link")));
}

TEST_F(MakeCommandTest, MakeRefreshesThenRunsTheLanguageOfTheProblem) {
  struct Case {
    std::string language;
    std::string message;
  };
  const Case cases[] = {
      {"pascal", "Unsupported programming language pascal"},
      // The workspace's velmo.ini is empty: the missing [cpp] section is the error.
      {"CPP", "cpp"},
      {"SimpleCpp", ""},
  };
  for (const Case& c : cases) {
    // Starts each round without the list and the submission of the one before.
    fs::remove_all(dir());
    makeProblem("p", "file,stdin,stdout", c.language);
    write(dir() / "case1.in", "1");
    write(dir() / "p.cpp", "solution\n");
    write(dir() / "main.cpp", "main\n");
    EXPECT_EQ(run(makeCommand), c.message) << c.language;
    EXPECT_EQ(read(testList()), "case1 Run\n") << c.language;
    // The submission appears only in the round that expects no error.
    EXPECT_EQ(fs::exists(dir() / "submission.cpp"), c.message.empty()) << c.language;
  }
  // The solution comes first and main.cpp after it, and the result is also put in the workspace
  // root.
  EXPECT_EQ(read(root_ / "submission.cpp"), "solution\nmain\n");
}

TEST_F(MakeCommandTest, MakeWithoutProblemStateFailsAfterTheRefresh) {
  fs::create_directories(dir());
  write(dir() / "case1.in", "1");
  config::Context context(root_);
  // Called directly to check the type of the exception. The list below is complete, so the refresh
  // ran before the missing state was noticed.
  EXPECT_THROW(makeCommand(context, CommandArguments{}), util::IoError);
  EXPECT_EQ(read(testList()), "case1 Run\n");
}

}  // namespace
}  // namespace velmo::commands
