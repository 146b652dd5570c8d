// Builds each solution of tests/fixtures/inliner/<case>/ (main.cpp over the
// headers in lib/) for the x86_64 Linux target over g++'s own headers, checks
// the submission against expected.cpp, then compiles both the original and
// the submission with g++ and compares what they print for input.txt.
// VELMO_UPDATE_FIXTURES=1 rewrites each expected.cpp from the submission.
#include "velmo/inliner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "inliner/test_files.h"

namespace velmo {
namespace {

using velmo::testing::readTextFile;
namespace fs = std::filesystem;

const fs::path fixturesRoot = fs::path(VELMO_FIXTURES_DIR) / "inliner";

std::string commandOutput(const std::string &command) {
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The include directories g++ reports, in its order, as a workspace made
// with system headers lists them.
std::vector<std::string> gccIncludeDirs() {
  std::string report = commandOutput("g++ -E -x c++ - -v </dev/null 2>&1");
  std::vector<std::string> dirs;
  std::size_t begin = report.find("#include <...> search starts here:");
  std::size_t end = report.find("End of search list.");
  if (begin == std::string::npos || end == std::string::npos)
    return dirs;
  std::size_t lineStart = report.find('\n', begin) + 1;
  while (lineStart < end) {
    std::size_t lineEnd = report.find('\n', lineStart);
    std::string line = report.substr(lineStart, lineEnd - lineStart);
    line.erase(0, line.find_first_not_of(' '));
    dirs.push_back(line);
    lineStart = lineEnd + 1;
  }
  return dirs;
}

std::vector<std::string> systemHeaderOptions(const fs::path &libraryDir) {
  std::vector<std::string> options{"-target", "x86_64-linux", "-nostdinc"};
  for (const std::string &dir : gccIncludeDirs()) {
    options.push_back("-isystem");
    options.push_back(dir);
  }
  options.insert(options.end(), {"-isystem", VELMO_CLANG_RESOURCE_DIR "/include", "-I",
                                 libraryDir.string(), "-fparse-all-comments", "-DONLINE_JUDGE"});
  return options;
}

std::string quoted(const fs::path &path) {
  std::string text = "'";
  text += path.string();
  text += '\'';
  return text;
}

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(fixturesRoot))
    if (entry.is_directory())
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SubmissionFixtureTest : public velmo::testing::TempDirTest,
                              public ::testing::WithParamInterface<std::string> {
protected:
  fs::path fixture() const { return fixturesRoot / GetParam(); }

  int buildSubmission() {
    std::vector<std::string> options = systemHeaderOptions(fixture() / "lib");
    std::vector<const char *> optionPointers;
    for (const std::string &option : options)
      optionPointers.push_back(option.c_str());
    const char *macros[] = {"_WIN32", "_WIN64", "_MSC_VER", "__GNUC__", "__cplusplus"};
    std::string input = (fixture() / "main.cpp").string();
    const char *inputs[] = {input.c_str()};
    return run_cpp_inliner(dir.c_str(), optionPointers.data(),
                           static_cast<int>(optionPointers.size()), macros, 5, 2, inputs, 1,
                           (dir / "submission.cpp").c_str());
  }

  // Compiles source with g++ and runs it on the fixture's input.
  std::string compileAndRun(const fs::path &source, const std::string &name,
                            const std::string &extraOptions) {
    fs::path binary = dir / name;
    std::string compile = "g++ -std=gnu++17 -DONLINE_JUDGE " + extraOptions + " -o " +
                          quoted(binary) + " " + quoted(source) + " 2>&1";
    std::string diagnostics = commandOutput(compile + "; echo status=$?");
    EXPECT_NE(diagnostics.find("status=0"), std::string::npos) << diagnostics;
    return commandOutput(quoted(binary) + " < " + quoted(fixture() / "input.txt"));
  }
};

TEST_P(SubmissionFixtureTest, MatchesExpectedAndBehavesLikeTheOriginal) {
  ASSERT_EQ(buildSubmission(), 0);
  std::string submission = readTextFile(dir / "submission.cpp");
  // VELMO_UPDATE_FIXTURES=1 rewrites expected.cpp instead of comparing;
  // review the difference before committing it.
  const char *update = std::getenv("VELMO_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1")
    velmo::testing::writeTextFile(fixture() / "expected.cpp", submission);
  EXPECT_EQ(submission, readTextFile(fixture() / "expected.cpp"));

  std::string original =
      compileAndRun(fixture() / "main.cpp", "original", "-I " + quoted(fixture() / "lib"));
  std::string built = compileAndRun(dir / "submission.cpp", "submission", "");
  EXPECT_FALSE(original.empty());
  EXPECT_EQ(built, original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SubmissionFixtureTest, ::testing::ValuesIn(fixtureNames()),
                         [](const auto &info) { return info.param; });

} // namespace
} // namespace velmo
