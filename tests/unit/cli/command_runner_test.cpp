/*
 * Checks how the outcome of a command action becomes an exit status, printed text and files on
 * disk. Each test starts from a temporary directory with a .velmo folder, passes an action to
 * runInWorkspace and then inspects the status, the captured output and the record of the running
 * executable's path. An action that returns or fails through config::throwMessage yields a status
 * and has the record refreshed, while other exceptions reach the caller and leave the record
 * alone. Trouble in writing the record itself changes neither status nor output.
 */
#include "velmo/cli/command_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "velmo/cli/exit_status.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/util/io_error.h"

namespace velmo::cli {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::readFile;

// The link leads to the running binary, which is the test program here, so that is the path the
// record must hold.
std::string executablePath() { return fs::read_symlink("/proc/self/exe").native(); }

class RunInWorkspace : public velmo::test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(dir() / ".velmo");
  }

  fs::path exeFile() const { return dir() / ".velmo" / "velmoExe.txt"; }

  // Runs the action and returns its status, with what it printed on standard output.
  int run(commands::CommandAction action, std::string& output) {
    // The status leaves through a captured variable because capturedStdout hands back the printed
    // text.
    int status = 0;
    output = test_support::capturedStdout(
        [&] { status = runInWorkspace(action, commands::CommandArguments{}, dir()); });
    return status;
  }
};

TEST_F(RunInWorkspace, SuccessRecordsTheExecutableWithoutALineFeed) {
  std::string output;
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_EQ(output, "");
  EXPECT_EQ(readFile(exeFile()), executablePath());
}

TEST_F(RunInWorkspace, AnUnchangedRecordIsNotWrittenAgain) {
  // A rewrite goes through a new file, so the record's inode shows whether it happened.
  auto inode = [&] {
    struct stat status {};
    ::stat(exeFile().c_str(), &status);
    return status.st_ino;
  };
  std::string output;
  // The extra line feed alone makes the record differ, so the first run has to replace it and the
  // second finds nothing to change.
  test_support::writeFile(exeFile(), executablePath() + "\n");  // not quite the same
  const auto stale = inode();
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_EQ(readFile(exeFile()), executablePath());
  const auto fresh = inode();
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_EQ(inode(), fresh);
}

TEST_F(RunInWorkspace, ACommandErrorIsPrintedOnceAndStillRecordsTheExecutable) {
  test_support::writeFile(exeFile(), "/old/velmo");
  std::string output;
  int status = run(
      [](config::Context&, const commands::CommandArguments&) {
        // The message has no final line feed, yet one is expected in the output, and the exact
        // comparison also rules out a second copy.
        config::throwMessage("first line\nsecond line");
      },
      output);
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(output, "first line\nsecond line\n");
  EXPECT_EQ(readFile(exeFile()), executablePath());
}

TEST_F(RunInWorkspace, AnUnexpectedFailurePassesThroughAndRecordsNothing) {
  test_support::writeFile(exeFile(), "/old/velmo");
  auto failing = [](config::Context&, const commands::CommandArguments&) {
    throw util::IoError("velmo.ini: does not exist");
  };
  // Called directly rather than through run, since the exception leaves no status to return.
  EXPECT_THROW(runInWorkspace(failing, commands::CommandArguments{}, dir()), util::IoError);
  EXPECT_EQ(readFile(exeFile()), "/old/velmo");
}

// The active problem moves from "a" to "b" in memory; `fails` decides the outcome.
void changeState(config::Context& context, bool fails) {
  config::ConfigFileHandle state = context.readConfigFile(context.root() / ".velmo" / "config");
  context.setPropText(state, "core", "problem", "b");
  if (fails) config::throwMessage("failed after the change");
}

TEST_F(RunInWorkspace, ConfigurationChangesReachTheDiskOnlyAfterSuccess) {
  const fs::path state = dir() / ".velmo" / "config";
  for (bool fails : {true, false}) {
    // Written afresh in each round, so the succeeding round starts from "a" whatever the failing
    // one left.
    test_support::writeFile(state, "[core]\nproblem: a\n\n");
    std::string output;
    // The two lambdas have different types and meet in the conditional by converting to a function
    // pointer. Capturing fails would remove that conversion, hence the literal true and false.
    commands::CommandAction action =
        fails
            ? [](config::Context& c, const commands::CommandArguments&) { changeState(c, true); }
            : [](config::Context& c, const commands::CommandArguments&) { changeState(c, false); };
    int status = run(action, output);
    EXPECT_EQ(status, fails ? kExitFailure : kExitSuccess);
    EXPECT_EQ(readFile(state), fails ? "[core]\nproblem: a\n\n" : "[core]\nproblem: b\n\n");
    EXPECT_EQ(readFile(exeFile()), executablePath());
  }
}

TEST_F(RunInWorkspace, AFailedWriteBackIsUnexpectedAndRecordsNothing) {
  test_support::writeFile(dir() / "blocker", "a file where a directory is needed");
  auto action = [](config::Context& context, const commands::CommandArguments&) {
    // The parent of new.ini is a regular file, so the new configuration cannot be stored. The
    // action itself returns normally; the exception comes from the write-back after it, and the
    // missing record shows that recording comes later still.
    context.createConfigFile(context.root() / "blocker" / "new.ini", config::emptyIniConfig());
  };
  EXPECT_ANY_THROW(runInWorkspace(action, commands::CommandArguments{}, dir()));
  EXPECT_FALSE(fs::exists(exeFile()));
}

TEST_F(RunInWorkspace, AnUnwritableRecordDoesNotChangeTheOutcome) {
  test_support::writeFile(exeFile(), "/old/velmo");
  // Root is not bound by permission bits, so the read-only folder would stop nothing without the
  // switch of user. Mode 0555 prevents creating or renaming files in it, and write permission
  // returns before the checks.
  test_support::asUnprivilegedUser(dir(), [&] {
    ::chmod((dir() / ".velmo").c_str(), 0555);
    std::string output;
    int status = run([](config::Context&, const commands::CommandArguments&) {}, output);
    ::chmod((dir() / ".velmo").c_str(), 0755);
    EXPECT_EQ(status, kExitSuccess);
    EXPECT_EQ(output, "");
    EXPECT_EQ(readFile(exeFile()), "/old/velmo");
  });
}

TEST_F(RunInWorkspace, ARecordThatCannotReplaceItsTargetDoesNotChangeTheOutcome) {
  // A non-empty directory in the record's place defeats the rename, even for root.
  fs::create_directories(exeFile() / "keep");
  std::string output;
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_EQ(output, "");
  EXPECT_TRUE(fs::is_directory(exeFile() / "keep"));
  // The temporary file of the failed record is gone too.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir() / ".velmo"), fs::directory_iterator()), 1);
}

// The folder must stay absent: recording the executable does not create it.
TEST_F(RunInWorkspace, AMissingDotVelmoDoesNotChangeTheOutcome) {
  fs::remove_all(dir() / ".velmo");
  std::string output;
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_FALSE(fs::exists(dir() / ".velmo"));
}

}  // namespace
}  // namespace velmo::cli
