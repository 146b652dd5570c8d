// Builds each solution of tests/fixtures/inliner/<case>/ (main.cpp over the
// headers in lib/) in both header set-ups of a workspace: g++'s own headers
// for the x86_64 Linux target, and the MinGW tree. Each submission is checked
// against expected.cpp (expected-mingw.cpp for the MinGW set-up, where that
// one differs), compiled with g++ as a judge does and run on input.txt
// against the original at each of -std=c++14, c++17 and c++20 where the
// original compiles (it must at c++17), and compiled and linked by MinGW g++
// at c++17 (the _WIN32 branches) wherever the original builds there. A fixture whose code needs what one
// set-up's target lacks (unsigned __int128 on 32-bit MinGW) names the
// set-ups it runs in, one a line, in setups.txt.
// VELMO_UPDATE_FIXTURES=1 rewrites the expected files from the submissions.
#include "velmo/inliner.h"
#include "workspace_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using velmo::test_support::commandOutput;
using velmo::test_support::HeaderSetup;
using velmo::test_support::readFile;
using velmo::test_support::shellQuote;
namespace fs = std::filesystem;

const fs::path fixturesRoot = fs::path(VELMO_FIXTURES_DIR) / "inliner";

struct Configuration {
  HeaderSetup headers;
  const char *name;
  const char *expectedFile;
};

// The system set-up first: the MinGW one's expected text falls back to its.
const Configuration configurations[] = {{HeaderSetup::System, "system", "expected.cpp"},
                                        {HeaderSetup::Mingw, "mingw", "expected-mingw.cpp"}};

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(fixturesRoot))
    if (entry.is_directory())
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool hasMingwCompiler() {
  static const bool found =
      commandOutput("command -v i686-w64-mingw32-g++ >/dev/null 2>&1; echo $?") == "0\n";
  return found;
}

class SubmissionFixtureTest : public velmo::test_support::TempDirTest,
                              public ::testing::WithParamInterface<std::string> {
protected:
  fs::path fixture() const { return fixturesRoot / GetParam(); }

  std::vector<Configuration> fixtureConfigurations() const {
    const fs::path listed = fixture() / "setups.txt";
    if (!fs::exists(listed))
      return {std::begin(configurations), std::end(configurations)};
    std::vector<Configuration> chosen;
    std::istringstream lines(readFile(listed));
    for (std::string line; std::getline(lines, line);)
      for (const Configuration &setUp : configurations)
        if (line == setUp.name)
          chosen.push_back(setUp);
    return chosen;
  }

  static fs::path submissionName(const Configuration &setUp) {
    return std::string("submission-") + setUp.name + ".cpp";
  }

  /// Builds dir()/submission-<set-up>.cpp; with a cache folder, the system
  /// headers come precompiled from there or are precompiled into it.
  int buildSubmission(const Configuration &setUp, const fs::path &cacheDir = {}) {
    std::vector<std::string> options = test_support::workspaceClangOptions(setUp.headers);
    options.insert(options.end(), {"-I", (fixture() / "lib").string()});
    std::vector<const char *> optionPointers;
    for (const std::string &option : options)
      optionPointers.push_back(option.c_str());
    const char *macros[] = {"_WIN32", "_WIN64", "_MSC_VER", "__GNUC__", "__cplusplus"};
    std::string input = (fixture() / "main.cpp").string();
    const char *inputs[] = {input.c_str()};
    const std::string output = (dir() / submissionName(setUp)).string();
    return run_cpp_inliner(dir().c_str(), optionPointers.data(),
                           static_cast<int>(optionPointers.size()), macros, 5, 2, inputs, 1,
                           output.c_str(), cacheDir.c_str(), (dir() / "lock").c_str());
  }

  /// The fixture's expected text for the set-up; with VELMO_UPDATE_FIXTURES=1
  /// the submission is written there first (review the difference before
  /// committing it).
  std::string expectedText(const Configuration &setUp, const std::string &submission) {
    const fs::path own = fixture() / setUp.expectedFile;
    const fs::path shared = fixture() / configurations[0].expectedFile;
    const char *update = std::getenv("VELMO_UPDATE_FIXTURES");
    if (update != nullptr && std::string(update) == "1") {
      if (own == shared || !fs::exists(shared) || readFile(shared) != submission)
        velmo::test_support::writeFile(own, submission);
      else
        fs::remove(own);
    }
    return readFile(fs::exists(own) ? own : shared);
  }

  // A fixture may compile as a judge configured otherwise than the builder's
  // run would (another -std), in judge_flags.txt.
  std::string judgeFlags() const {
    const fs::path file = fixture() / "judge_flags.txt";
    std::string flags = fs::exists(file) ? readFile(file) : "";
    flags.erase(flags.find_last_not_of(" \n") + 1);
    return flags;
  }

  std::string libraryOption() const { return "-I " + shellQuote((fixture() / "lib").string()); }

  // Whether g++ at the standard builds source into dir()/name; its messages
  // go to diagnostics.
  bool compiles(const fs::path &source, const std::string &name, const std::string &standard,
                const std::string &extraOptions, std::string &diagnostics) {
    const fs::path binary = dir() / name;
    diagnostics = commandOutput("g++ -std=" + standard + " -DONLINE_JUDGE " + extraOptions +
                                " -o " + shellQuote(binary.string()) + " " +
                                shellQuote(source.string()) + " 2>&1; echo status=$?");
    return diagnostics.find("status=0") != std::string::npos;
  }

  // Runs dir()/name on the fixture's input.
  std::string run(const std::string &name) {
    return commandOutput(shellQuote((dir() / name).string()) + " < " +
                         shellQuote((fixture() / "input.txt").string()));
  }

  // Whether MinGW g++ compiles and links source; its messages go to
  // diagnostics.
  bool compilesForWindows(const fs::path &source, const std::string &extraOptions,
                          std::string &diagnostics) {
    const fs::path binary = dir() / (source.stem().string() + ".exe");
    diagnostics = commandOutput("i686-w64-mingw32-g++ -std=c++17 " + extraOptions + " -o " +
                                shellQuote(binary.string()) + " " + shellQuote(source.string()) +
                                " 2>&1; echo status=$?");
    return diagnostics.find("status=0") != std::string::npos;
  }
};

TEST_P(SubmissionFixtureTest, MatchesExpectedAndBehavesLikeTheOriginal) {
  const std::string flags = judgeFlags();
  // What the original prints at each standard it builds at.
  std::vector<std::pair<std::string, std::string>> originals;
  std::string diagnostics;
  for (const std::string standard : {"c++14", "c++17", "c++20"}) {
    const std::string name = "original-" + standard;
    if (compiles(fixture() / "main.cpp", name, standard, libraryOption() + " " + flags,
                 diagnostics))
      originals.emplace_back(standard, run(name));
    else
      EXPECT_NE(standard, "c++17") << diagnostics;
  }
  for (const auto &[standard, output] : originals)
    EXPECT_FALSE(output.empty()) << standard;
  const bool originalForWindows =
      hasMingwCompiler() &&
      compilesForWindows(fixture() / "main.cpp", libraryOption() + " " + flags, diagnostics);

  for (const Configuration &setUp : fixtureConfigurations()) {
    SCOPED_TRACE(setUp.name);
    ASSERT_EQ(buildSubmission(setUp), 0);
    const fs::path submissionPath = dir() / submissionName(setUp);
    const std::string submission = readFile(submissionPath);
    EXPECT_EQ(submission, expectedText(setUp, submission));
    for (const auto &[standard, original] : originals) {
      SCOPED_TRACE(standard);
      const std::string name = std::string("built-") + setUp.name + "-" + standard;
      EXPECT_TRUE(compiles(submissionPath, name, standard, flags, diagnostics)) << diagnostics;
      EXPECT_EQ(run(name), original);
    }
    if (originalForWindows) {
      EXPECT_TRUE(compilesForWindows(submissionPath, flags, diagnostics)) << diagnostics;
    }
  }
}

// The cache only saves time: a build that precompiles the system headers into
// an empty cache, one that reads them back and one whose entries were damaged
// all give the submission of a build without it.
TEST_P(SubmissionFixtureTest, IsTheSameWithPrecompiledHeaders) {
  for (const Configuration &setUp : fixtureConfigurations()) {
    SCOPED_TRACE(setUp.name);
    ASSERT_EQ(buildSubmission(setUp), 0);
    const fs::path submissionPath = dir() / submissionName(setUp);
    const std::string plain = readFile(submissionPath);
    const fs::path cache = dir() / (std::string("cache-") + setUp.name);
    for (const char *run : {"cold", "warm"}) {
      SCOPED_TRACE(run);
      ASSERT_EQ(buildSubmission(setUp, cache), 0);
      EXPECT_EQ(readFile(submissionPath), plain);
    }
    ASSERT_TRUE(fs::is_directory(cache));
    for (const fs::directory_entry &entry : fs::directory_iterator(cache))
      fs::resize_file(entry.path(), entry.file_size() / 2);
    ASSERT_EQ(buildSubmission(setUp, cache), 0);
    EXPECT_EQ(readFile(submissionPath), plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SubmissionFixtureTest, ::testing::ValuesIn(fixtureNames()),
                         [](const auto &info) { return info.param; });

} // namespace
} // namespace velmo
