#include "velmo/cli/command_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "scratch_directory.h"
#include "velmo/cli/exit_status.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/util/io_error.h"

namespace velmo::cli {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string executablePath() { return fs::read_symlink("/proc/self/exe").native(); }

class RunInWorkspace : public testing_support::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    fs::create_directories(dir() / ".velmo");
  }

  fs::path exeFile() const { return dir() / ".velmo" / "velmoExe.txt"; }

  // Runs the action and returns its status, with what it printed on standard output.
  int run(commands::CommandAction action, std::string& output) {
    testing::internal::CaptureStdout();
    int status = runInWorkspace(action, commands::CommandArguments{}, dir());
    std::fflush(stdout);
    output = testing::internal::GetCapturedStdout();
    return status;
  }
};

TEST_F(RunInWorkspace, SuccessRecordsTheExecutableWithoutALineFeed) {
  std::string output;
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_EQ(output, "");
  EXPECT_EQ(fileText(exeFile()), executablePath());
}

TEST_F(RunInWorkspace, ACommandErrorIsPrintedOnceAndStillRecordsTheExecutable) {
  std::ofstream(exeFile()) << "/old/velmo";
  std::string output;
  int status = run(
      [](config::Context&, const commands::CommandArguments&) {
        config::throwMessage("first line\nsecond line");
      },
      output);
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(output, "first line\nsecond line\n");
  EXPECT_EQ(fileText(exeFile()), executablePath());
}

TEST_F(RunInWorkspace, AnUnexpectedFailurePassesThroughAndRecordsNothing) {
  std::ofstream(exeFile()) << "/old/velmo";
  auto failing = [](config::Context&, const commands::CommandArguments&) {
    throw util::IoError("velmo.ini: does not exist");
  };
  EXPECT_THROW(runInWorkspace(failing, commands::CommandArguments{}, dir()), util::IoError);
  EXPECT_EQ(fileText(exeFile()), "/old/velmo");
}

TEST_F(RunInWorkspace, AnUnwritableRecordDoesNotChangeTheOutcome) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  std::ofstream(exeFile()) << "/old/velmo";
  ::chmod((dir() / ".velmo").c_str(), 0555);
  std::string output;
  int status = run([](config::Context&, const commands::CommandArguments&) {}, output);
  ::chmod((dir() / ".velmo").c_str(), 0755);
  EXPECT_EQ(status, kExitSuccess);
  EXPECT_EQ(output, "");
  EXPECT_EQ(fileText(exeFile()), "/old/velmo");
}

TEST_F(RunInWorkspace, AMissingDotVelmoDoesNotChangeTheOutcome) {
  fs::remove_all(dir() / ".velmo");
  std::string output;
  EXPECT_EQ(run([](config::Context&, const commands::CommandArguments&) {}, output), kExitSuccess);
  EXPECT_FALSE(fs::exists(dir() / ".velmo"));
}

}  // namespace
}  // namespace velmo::cli
