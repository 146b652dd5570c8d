// A fresh workspace directory per test (with its .velmo folder), kept and
// printed when the test fails, and small helpers around it. write and read
// take paths below the workspace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "velmo/config/config_error.h"

namespace velmo::test_support {

class TempWorkspace : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = dir();
    std::filesystem::create_directory(root_ / ".velmo");
  }

  std::filesystem::path root_;
};

/// The error the step stops the command with; fails the test when it does not stop.
inline config::ConfigError commandErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const config::CommandError& error) {
    return error.error();
  }
  ADD_FAILURE() << "the step did not stop the command";
  return {};
}

/// The message of an OtherProblem error, or a description of any other error.
inline std::string messageOf(const std::function<void()>& step) {
  return config::describeError(commandErrorOf(step));
}

}  // namespace velmo::test_support
