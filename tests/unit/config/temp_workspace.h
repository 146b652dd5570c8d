// A fresh workspace directory per test (with its .velmo folder), kept and
// printed when the test fails, and small helpers around it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "velmo/config/config_error.h"

namespace velmo::config::testing {

class TempWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-ws-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directory(root_ / ".velmo");
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "workspace kept: " << root_ << "\n";
      return;
    }
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path write(const std::filesystem::path& relative, const std::string& text) {
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string read(const std::filesystem::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path root_;
};

/// The error the step stops the command with; fails the test when it does not stop.
inline ConfigError commandErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const CommandError& error) {
    return error.error();
  }
  ADD_FAILURE() << "the step did not stop the command";
  return {};
}

/// The message of an OtherProblem error, or a description of any other error.
inline std::string messageOf(const std::function<void()>& step) {
  ConfigError error = commandErrorOf(step);
  return describeError(error);
}

}  // namespace velmo::config::testing
