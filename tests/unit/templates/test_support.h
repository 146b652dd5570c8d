// Helpers of the template tests: a fresh directory per test, file access and
// running a shell command.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace velmo::testing {

/// A fresh directory per test, removed afterwards unless the test failed, when
/// it is kept and its path printed.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "test directory kept: " << dir_ << "\n";
    } else {
      std::filesystem::remove_all(dir_);
    }
  }

  std::filesystem::path dir_;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs the command through the shell; its exit status, or -1 when it did not
/// exit normally.
inline int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The text quoted as one word for the shell.
inline std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

/// Appends a blank and the word quoted for the shell to the command.
inline void appendQuoted(std::string& command, std::string_view word) {
  command += ' ';
  command += shellQuote(word);
}

}  // namespace velmo::testing
