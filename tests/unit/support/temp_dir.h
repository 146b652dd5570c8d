// A fresh temporary directory per test: removed after a passing test, kept
// and printed after a failing one so that its files can be inspected. With
// the whole-file reads and writes the tests check files with.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace velmo::testing {

/// The file's bytes; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes the bytes to the file, creating its missing parent directories, and
/// gives the path back.
inline std::filesystem::path writeFile(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

/// The permission bits (with set-ID and sticky) of the file, links followed;
/// fails the test when the file cannot be examined.
inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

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

}  // namespace velmo::testing
