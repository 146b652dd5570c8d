// A throw-away workspace whose active problem is p, for tests of the steps
// that work on a problem.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "velmo/config/context.h"

namespace velmo::test_support {

class WorkspaceFixture : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = TempDirTest::dir();
    std::filesystem::create_directories(root_ / ".velmo");
    write(root_ / "velmo.ini", "");
    write(root_ / ".velmo" / "config", "[core]\nproblem: p\n");
  }

  /// Creates the problem's folder and files; the type is its text form.
  void makeProblem(const std::string& id, const std::string& type,
                   const std::string& language = "c++") {
    std::filesystem::create_directories(root_ / id / ".velmoproblem" / "test");
    write(root_ / id / "problem.ini", "[problem]\nname: " + id + "\ntype: " + type + "\n");
    write(root_ / id / ".velmoproblem" / "config", "[problem]\nlanguage: " + language + "\n");
  }

  std::filesystem::path dir(const std::string& id = "p") const { return root_ / id; }

  /// writeFile and readFile with whole paths (the fixture's own folders are below root_).
  static void write(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, text);
  }
  static std::string read(const std::filesystem::path& path) { return readFile(path); }

  std::filesystem::path root_;
};

}  // namespace velmo::test_support
