// A fresh temporary directory per test: removed after a passing test, kept
// and printed after a failing one so that its files can be inspected.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "support/files.h"

namespace velmo::test_support {

/// A fresh directory made by the constructor; the destructor removes it with
/// everything below, unless the running test has failed: then it is kept and
/// its path printed.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    if (::testing::Test::HasFailure()) {
      std::cerr << "test files kept in " << path_ << "\n";
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// writeFile and readFile below the directory.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
    return writeFile(path_ / relative, bytes);
  }
  std::string read(const std::filesystem::path& relative) const {
    return readFile(path_ / relative);
  }

 private:
  std::filesystem::path path_;
};

/// A fixture that gives each test its own TempDir.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.emplace(); }
  void TearDown() override { dir_.reset(); }

  const std::filesystem::path& dir() const { return dir_->path(); }

  /// writeFile and readFile below the test's directory.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
    return dir_->write(relative, bytes);
  }
  std::string read(const std::filesystem::path& relative) const { return dir_->read(relative); }

 private:
  std::optional<TempDir> dir_;
};

}  // namespace velmo::test_support
