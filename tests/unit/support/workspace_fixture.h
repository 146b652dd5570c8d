// A throw-away workspace whose active problem is p, for tests of the steps
// that work on a problem.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "velmo/config/context.h"

namespace velmo::testsupport {

class WorkspaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("velmo_ws_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / ".velmo");
    write(root_ / "velmo.ini", "");
    write(root_ / ".velmo" / "config", "[core]\nproblem: p\n");
  }
  void TearDown() override {
    if (HasFailure()) {
      std::cerr << "workspace kept: " << root_ << "\n";
      return;
    }
    std::filesystem::remove_all(root_);
  }

  /// Creates the problem's folder and files; the type is its text form.
  void makeProblem(const std::string& id, const std::string& type,
                   const std::string& language = "c++") {
    std::filesystem::create_directories(root_ / id / ".velmoproblem" / "test");
    write(root_ / id / "problem.ini", "[problem]\nname: " + id + "\ntype: " + type + "\n");
    write(root_ / id / ".velmoproblem" / "config", "[problem]\nlanguage: " + language + "\n");
  }

  std::filesystem::path dir(const std::string& id = "p") const { return root_ / id; }

  static void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path root_;
};

}  // namespace velmo::testsupport
