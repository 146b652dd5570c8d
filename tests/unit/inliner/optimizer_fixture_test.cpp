// Each folder of tests/fixtures/optimizer holds an inlined program
// (input.cpp) and the exact text the optimizer must make of it
// (expected.cpp). Besides the text, both programs are built as judges build
// them and must behave the same: a Linux judge's `g++ -DONLINE_JUDGE` at
// -std=c++14, c++17 and c++20 builds and runs both, which must print and
// return the same wherever the original builds (it must at c++17); a
// Windows judge's 32-bit MinGW g++ (`-std=c++17`, _WIN32 defined and
// ONLINE_JUDGE not, so the other side of both macros is built too) must
// build the submission whenever it builds the original. Optional files per
// folder: clang_options and gxx_options (one option per line, added to the
// defaults; gxx_options go to both compilers), keep_macros (one name per
// line; ONLINE_JUDGE when absent), stdin, and no_mingw_build saying why the
// original cannot be built with MinGW. Every folder is optimized with the
// options of both workspace set-ups, the system compiler's headers and the
// MinGW tree, unless it holds a file system_headers_only. Every program is
// also optimized with its system headers precompiled, which must be possible
// unless the folder holds a file no_precompiled_headers saying why not.
//
// VELMO_UPDATE_FIXTURES=1 rewrites expected.cpp from the optimizer's output
// instead of comparing; review the difference before committing it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "optimize/optimizer_stage.h"
#include "optimizer_test_support.h"
#include "preamble/precompiled_headers.h"

namespace velmo::internal {
namespace {

namespace fs = std::filesystem;
using test_support::compileAndRun;
using test_support::readFile;
using test_support::readLines;

fs::path fixturesRoot() { return fs::path(VELMO_FIXTURES_DIR) / "optimizer"; }

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(fixturesRoot())) {
    if (entry.is_directory() && fs::exists(entry.path() / "input.cpp"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Fixture {
  fs::path directory;

  std::vector<std::string>
  clangOptions(test_support::HeaderSetup setup = test_support::HeaderSetup::System) const {
    std::vector<std::string> options = test_support::workspaceClangOptions(setup);
    for (const std::string &option : readLines(directory / "clang_options"))
      options.push_back(option);
    return options;
  }

  std::vector<std::string> keepMacros() const {
    if (!fs::exists(directory / "keep_macros"))
      return {"ONLINE_JUDGE"};
    return readLines(directory / "keep_macros");
  }

  /// The standards a judge may build the program at: those judges offer,
  /// or only the one that gxx_options names.
  std::vector<std::string> standards() const {
    for (const std::string &option : readLines(directory / "gxx_options")) {
      if (option.rfind("-std=", 0) == 0)
        return {option};
    }
    return {"-std=c++14", "-std=c++17", "-std=c++20"};
  }

  /// The judge's options: `standard`, then `extra`, then gxx_options.
  std::vector<std::string> gxxOptions(std::vector<std::string> extra = {},
                                      const std::string &standard = "-std=c++17") const {
    std::vector<std::string> options{standard};
    options.insert(options.end(), extra.begin(), extra.end());
    for (const std::string &option : readLines(directory / "gxx_options"))
      options.push_back(option);
    return options;
  }

  std::string input() const {
    return fs::exists(directory / "stdin") ? readFile(directory / "stdin") : std::string();
  }
};

class OptimizerFixture : public ::testing::TestWithParam<std::string> {
protected:
  Fixture fixture{fixturesRoot() / GetParam()};
};

TEST_P(OptimizerFixture, GivesTheExpectedSubmission) {
  const std::string actual = optimizeInlinedFile((fixture.directory / "input.cpp").string(),
                                                 fixture.clangOptions(), fixture.keepMacros());
  const fs::path expectedPath = fixture.directory / "expected.cpp";
  const char *update = std::getenv("VELMO_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1") {
    test_support::writeFile(expectedPath, actual);
    GTEST_SKIP() << "rewrote " << expectedPath;
  }
  EXPECT_EQ(actual, readFile(expectedPath));
}

// The default workspace parses for 32-bit MinGW over the unpacked header
// tree; the optimizer must make the same text of the program there.
TEST_P(OptimizerFixture, GivesTheSameSubmissionOverTheMingwHeaders) {
  if (fs::exists(fixture.directory / "system_headers_only"))
    GTEST_SKIP() << "the program needs the system compiler's headers";
  const std::string actual = optimizeInlinedFile(
      (fixture.directory / "input.cpp").string(),
      fixture.clangOptions(test_support::HeaderSetup::Mingw), fixture.keepMacros());
  EXPECT_EQ(actual, readFile(fixture.directory / "expected.cpp"));
}

// Precompiled system headers change nothing, whether the entry was just
// built or read back by a later run.
TEST_P(OptimizerFixture, GivesTheSameSubmissionWithPrecompiledHeaders) {
  const std::string expected = readFile(fixture.directory / "expected.cpp");
  for (test_support::HeaderSetup setup :
       {test_support::HeaderSetup::System, test_support::HeaderSetup::Mingw}) {
    if (setup == test_support::HeaderSetup::Mingw &&
        fs::exists(fixture.directory / "system_headers_only"))
      continue;
    SCOPED_TRACE(setup == test_support::HeaderSetup::System ? "system headers" : "MinGW headers");
    test_support::TempDir cache;
    const std::vector<std::string> options = fixture.clangOptions(setup);
    const std::string input = (fixture.directory / "input.cpp").string();
    const PreamblePlan plan = planPreamble(options, input);
    const PreambleCacheLocation location{(cache.path() / "cache").string(),
                                         (cache.path() / "lock").string()};
    for (const char *run : {"built now", "read back"}) {
      SCOPED_TRACE(run);
      CachedPreamble cached = findPreamble(location, options, plan);
      if (!cached.found)
        cached.ready = buildPreamble(location, options, plan);
      if (!fs::exists(fixture.directory / "no_precompiled_headers")) {
        ASSERT_TRUE(cached.ready.has_value()) << "the fixture's headers would not come precompiled";
      }
      EXPECT_EQ(optimizeInlinedFile(input, options, fixture.keepMacros(), {},
                                    cached.ready ? &*cached.ready : nullptr),
                expected);
    }
  }
}

TEST_P(OptimizerFixture, SubmissionBehavesAsTheOriginal) {
  test_support::TempDir work;
  const std::vector<std::string> standards = fixture.standards();
  for (const std::string &standard : standards) {
    SCOPED_TRACE(standard);
    const std::vector<std::string> flags = fixture.gxxOptions({"-DONLINE_JUDGE"}, standard);
    const test_support::RunResult original = compileAndRun(
        fixture.directory / "input.cpp", "original", flags, work.path(), fixture.input());
    // A program may need a later standard than some judges offer; it must
    // build at the one the workspace parses with.
    if (!original.compiled && standards.size() > 1 && standard != "-std=c++17")
      continue;
    ASSERT_TRUE(original.compiled) << original.compilerOutput;
    const test_support::RunResult submission = compileAndRun(
        fixture.directory / "expected.cpp", "submission", flags, work.path(), fixture.input());
    ASSERT_TRUE(submission.compiled) << submission.compilerOutput;
    EXPECT_EQ(submission.output, original.output);
    EXPECT_EQ(submission.status, original.status);
  }
}

TEST_P(OptimizerFixture, SubmissionBuildsWithMingwWhereTheOriginalDoes) {
  if (!test_support::compilerInstalled(test_support::mingwCompiler))
    GTEST_SKIP() << test_support::mingwCompiler << " is not installed (scripts/install-deps)";
  const fs::path reason = fixture.directory / "no_mingw_build";
  if (fs::exists(reason))
    GTEST_SKIP() << readFile(reason);
  test_support::TempDir work;
  const std::vector<std::string> flags = fixture.gxxOptions();
  const test_support::RunResult original =
      test_support::compile(test_support::mingwCompiler, fixture.directory / "input.cpp", flags,
                            work.path() / "original.exe");
  ASSERT_TRUE(original.compiled) << "say in no_mingw_build why the original cannot be built\n"
                                 << original.compilerOutput;
  const test_support::RunResult submission =
      test_support::compile(test_support::mingwCompiler, fixture.directory / "expected.cpp", flags,
                            work.path() / "submission.exe");
  EXPECT_TRUE(submission.compiled) << submission.compilerOutput;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OptimizerFixture, ::testing::ValuesIn(fixtureNames()),
                         [](const auto &info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

} // namespace
} // namespace velmo::internal
