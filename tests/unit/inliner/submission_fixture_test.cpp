// Builds each solution of tests/fixtures/inliner/<case>/ (main.cpp over the
// headers in lib/) for the x86_64 Linux target over g++'s own headers, checks
// the submission against expected.cpp, then compiles both the original and
// the submission with g++ and compares what they print for input.txt.
// VELMO_UPDATE_FIXTURES=1 rewrites each expected.cpp from the submission.
#include "velmo/inliner.h"
#include "workspace_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using velmo::test_support::commandOutput;
using velmo::test_support::readFile;
using velmo::test_support::shellQuote;
namespace fs = std::filesystem;

const fs::path fixturesRoot = fs::path(VELMO_FIXTURES_DIR) / "inliner";

std::vector<std::string> systemHeaderOptions(const fs::path &libraryDir) {
  std::vector<std::string> options =
      test_support::workspaceClangOptions(test_support::HeaderSetup::System);
  options.insert(options.end(), {"-I", libraryDir.string()});
  return options;
}

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(fixturesRoot))
    if (entry.is_directory())
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SubmissionFixtureTest : public velmo::test_support::TempDirTest,
                              public ::testing::WithParamInterface<std::string> {
protected:
  fs::path fixture() const { return fixturesRoot / GetParam(); }

  /// Builds dir()/submission.cpp; with a cache folder, the system headers
  /// come precompiled from there or are precompiled into it.
  int buildSubmission(const fs::path &cacheDir = {}) {
    std::vector<std::string> options = systemHeaderOptions(fixture() / "lib");
    std::vector<const char *> optionPointers;
    for (const std::string &option : options)
      optionPointers.push_back(option.c_str());
    const char *macros[] = {"_WIN32", "_WIN64", "_MSC_VER", "__GNUC__", "__cplusplus"};
    std::string input = (fixture() / "main.cpp").string();
    const char *inputs[] = {input.c_str()};
    return run_cpp_inliner(
        dir().c_str(), optionPointers.data(), static_cast<int>(optionPointers.size()), macros, 5, 2,
        inputs, 1, (dir() / "submission.cpp").c_str(), cacheDir.c_str(), (dir() / "lock").c_str());
  }

  // Compiles source with g++ and runs it on the fixture's input.
  std::string compileAndRun(const fs::path &source, const std::string &name,
                            const std::string &extraOptions) {
    fs::path binary = dir() / name;
    std::string compile = "g++ -std=gnu++17 -DONLINE_JUDGE " + extraOptions + " -o " +
                          shellQuote(binary.string()) + " " + shellQuote(source.string()) + " 2>&1";
    std::string diagnostics = commandOutput(compile + "; echo status=$?");
    EXPECT_NE(diagnostics.find("status=0"), std::string::npos) << diagnostics;
    return commandOutput(shellQuote(binary.string()) + " < " +
                         shellQuote((fixture() / "input.txt").string()));
  }
};

TEST_P(SubmissionFixtureTest, MatchesExpectedAndBehavesLikeTheOriginal) {
  ASSERT_EQ(buildSubmission(), 0);
  std::string submission = readFile(dir() / "submission.cpp");
  // VELMO_UPDATE_FIXTURES=1 rewrites expected.cpp instead of comparing;
  // review the difference before committing it.
  const char *update = std::getenv("VELMO_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1")
    velmo::test_support::writeFile(fixture() / "expected.cpp", submission);
  EXPECT_EQ(submission, readFile(fixture() / "expected.cpp"));

  // A fixture may compile as a judge configured otherwise than the builder's
  // run would (another -std), in judge_flags.txt.
  const fs::path judgeFlagsFile = fixture() / "judge_flags.txt";
  std::string judgeFlags = fs::exists(judgeFlagsFile) ? readFile(judgeFlagsFile) : "";
  judgeFlags.erase(judgeFlags.find_last_not_of(" \n") + 1);
  std::string original =
      compileAndRun(fixture() / "main.cpp", "original",
                    "-I " + shellQuote((fixture() / "lib").string()) + " " + judgeFlags);
  std::string built = compileAndRun(dir() / "submission.cpp", "submission", judgeFlags);
  EXPECT_FALSE(original.empty());
  EXPECT_EQ(built, original);
}

// The cache only saves time: a build that precompiles the system headers into
// an empty cache, one that reads them back and one whose entries were damaged
// all give the submission of a build without it.
TEST_P(SubmissionFixtureTest, IsTheSameWithPrecompiledHeaders) {
  ASSERT_EQ(buildSubmission(), 0);
  const std::string plain = readFile(dir() / "submission.cpp");
  const fs::path cache = dir() / "cache";
  for (const char *run : {"cold", "warm"}) {
    SCOPED_TRACE(run);
    ASSERT_EQ(buildSubmission(cache), 0);
    EXPECT_EQ(readFile(dir() / "submission.cpp"), plain);
  }
  ASSERT_TRUE(fs::is_directory(cache));
  for (const fs::directory_entry &entry : fs::directory_iterator(cache))
    fs::resize_file(entry.path(), entry.file_size() / 2);
  ASSERT_EQ(buildSubmission(cache), 0);
  EXPECT_EQ(readFile(dir() / "submission.cpp"), plain);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SubmissionFixtureTest, ::testing::ValuesIn(fixtureNames()),
                         [](const auto &info) { return info.param; });

} // namespace
} // namespace velmo
