/*
 * Runs optimizeInlinedFile on small programs written to a temporary folder and checks the returned
 * text, or the exception when the file is missing or does not compile.
 */
#include "optimize/optimizer_stage.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "optimizer_test_support.h"

namespace velmo::internal {
namespace {

class OptimizerStageTest : public ::testing::Test {
protected:
  std::string optimize(const std::string &source,
                       const std::vector<std::string> &keepMacros = {"ONLINE_JUDGE"}) {
    const auto path = work.path() / "inlined.cpp";
    test_support::writeFile(path, source);
    // The file must be written before this call, which gets only its path; a second call in one
    // test would overwrite it.
    return optimizeInlinedFile(path.string(), {"-std=c++17", "-fparse-all-comments"}, keepMacros);
  }

  test_support::TempDir work;
};

TEST_F(OptimizerStageTest, TextWithNothingToRemoveComesBackByteForByte) {
  const std::string source = "// lead\r\nint main() {\r\n  return 0;\r\n}\r\n\r\n\r\n";
  EXPECT_EQ(optimize(source), source);
}

TEST_F(OptimizerStageTest, WithoutRootsEveryDeclarationGoes) {
  // There is no main here, so the use of a inside f does not keep a either.
  EXPECT_EQ(optimize("int a;\nint f() { return a; }\nstruct S {};\n"), "");
}

TEST_F(OptimizerStageTest, KeepMacrosGivenTwiceCountOnce) {
  // KEPT is not defined by the options, yet the block under it must stay because the macro is in
  // the list.
  const std::string source = "#ifdef KEPT\nint a;\n#endif\nint main() {}\n";
  EXPECT_EQ(optimize(source, {"KEPT", "KEPT"}), source);
}

TEST_F(OptimizerStageTest, CompilationErrorFailsWithoutText) {
  try {
    optimize("int main() { return undeclared; }\n");
    // Reached only when nothing was thrown; without it the test would pass on a program that was
    // wrongly accepted.
    FAIL() << "a program that does not compile must fail the stage";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "Compilation error");
  }
}

TEST_F(OptimizerStageTest, MissingFileFails) {
  EXPECT_THROW(optimizeInlinedFile((work.path() / "missing.cpp").string(), {"-std=c++17"}, {}),
               std::runtime_error);
}

} // namespace
} // namespace velmo::internal
