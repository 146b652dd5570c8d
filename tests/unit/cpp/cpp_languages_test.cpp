/*
 * Checks that the C++ language object reaches the real builder by letting it fail on a broken
 * solution.
 */
#include "velmo/cpp/cpp_languages.h"

#include <gtest/gtest.h>

#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"

namespace velmo::cpp {
namespace {

using CppLanguagesTest = test_support::WorkspaceFixture;

TEST_F(CppLanguagesTest, CppLanguageRunsTheBuilder) {
  makeProblem("p", "file,stdin,stdout");
  write(root_ / "velmo.ini", "[cpp]\nclang_options: -target,x86_64-linux\n");
  // The semicolon after 0 is missing on purpose: the builder must report an error, and the earlier
  // submission in the root must survive it.
  write(dir() / "p.cpp", "int main() { return 0 }\n");
  write(root_ / "submission.cpp", "previous success\n");
  config::Context context(root_);
  try {
    cppLanguage().inlineCode(context, "p");
    ADD_FAILURE() << "no error";
  } catch (const config::CommandError& error) {
    EXPECT_EQ(error.error().text, "C++ inliner failed with error code 1");
  }
  EXPECT_EQ(read(root_ / "submission.cpp"), "previous success\n");
}

}  // namespace
}  // namespace velmo::cpp
