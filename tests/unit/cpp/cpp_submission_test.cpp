/*
 * Tests how inlineCppWithEntry gathers the arguments for the builder and what it does with the
 * builder's result. The builder is passed in as a function pointer, so FakeBuilder takes its
 * place, records what it receives and returns a code chosen by the test. The path goes from
 * velmo.ini and the problem's type, through the call, to submission.cpp in the problem folder and
 * then to its copy in the workspace root. Failures while settings are read must stop the step
 * before the builder is called.
 */
#include "velmo/cpp/cpp_submission.h"

#include <fstream>
#include <string>
#include <vector>

#include "support/workspace_fixture.h"
#include "velmo/config/config_error.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

/// A builder that records its arguments and, on success, writes its output.
struct FakeBuilder {
  // The entry is a plain function pointer without an object, so the recorded values have to be
  // static.
  static inline int calls = 0;
  // The code that entry returns; 0 means success.
  static inline int result = 0;
  static inline std::string tempDir, output, cacheDir, lockFile;
  static inline std::vector<std::string> options, macros, inputs;
  static inline int limit = 0;

  static int entry(const char* temp, const char* const* clangOptions, int nOptions,
                   const char* const* keepMacros, int nMacros, int maxEmptyLines,
                   const char* const* inputFiles, int nInputs, const char* outputFile,
                   const char* cache, const char* lock) {
    ++calls;
    tempDir = temp;
    // Lists arrive as a pointer and a count. They are copied because the caller's arrays need not
    // outlive the call.
    options.assign(clangOptions, clangOptions + nOptions);
    macros.assign(keepMacros, keepMacros + nMacros);
    limit = maxEmptyLines;
    inputs.assign(inputFiles, inputFiles + nInputs);
    output = outputFile;
    cacheDir = cache;
    lockFile = lock;
    // Writes the output only on success, so that there is something to copy to the root.
    if (result == 0) std::ofstream(outputFile, std::ios::binary) << "built\n";
    return result;
  }
};

class CppSubmissionTest : public test_support::WorkspaceFixture {
 protected:
  void SetUp() override {
    WorkspaceFixture::SetUp();
    // Static members outlive a test, so the count and the result are reset here. The recorded
    // arguments are overwritten by the next call.
    FakeBuilder::calls = 0;
    FakeBuilder::result = 0;
    // The indented lines continue clang_options. Items are split at commas only, so "-I
    // %(velmoRoot)s/cpplib" stays one option with a blank in it.
    write(root_ / "velmo.ini",
          "[cpp]\nclang_options: -target,\n  x86_64-linux,\n  -I %(velmoRoot)s/cpplib\n");
  }

  std::string path(const std::string& relative) const { return (root_ / relative).string(); }

  /// Runs the step and gives the text of its command error ("" when none).
  std::string runStep(const std::string& problemId = "p") {
    // A new context for each run, so that tests may rewrite velmo.ini or problem.ini between runs.
    config::Context context(root_);
    try {
      inlineCppWithEntry(context, problemId, &FakeBuilder::entry);
    } catch (const config::CommandError& error) {
      return error.error().text;
    }
    return "";
  }
};

TEST_F(CppSubmissionTest, StreamProblemHandsSolutionMainAndLibraryAndCopiesTheResult) {
  makeProblem("p", "file,stdin,stdout");
  fs::create_directories(root_ / "cpplib" / "sub");
  // Library sources are found in subfolders too. The header next to them must not turn up among
  // the inputs.
  write(root_ / "cpplib" / "sub" / "tree.cpp", "");
  write(root_ / "cpplib" / "tree.h", "");
  // Longer than the new text, so leftovers would show if the old file were not fully replaced.
  write(root_ / "submission.cpp", "an older submission, much longer than the new one\n");

  ASSERT_EQ(runStep(), "");

  EXPECT_EQ(FakeBuilder::tempDir, path("p/.velmoproblem"));
  EXPECT_EQ(FakeBuilder::options,
            (std::vector<std::string>{"-target", "x86_64-linux", "-I " + path("cpplib")}));
  // velmo.ini sets neither keep_macros nor the line limit here, so the defaults are passed.
  EXPECT_EQ(FakeBuilder::macros, std::vector<std::string>{"ONLINE_JUDGE"}) << "absent key";
  EXPECT_EQ(FakeBuilder::limit, 2) << "absent key";
  // main.cpp is handed over although it does not exist: a missing file is the builder's error.
  EXPECT_EQ(FakeBuilder::inputs, (std::vector<std::string>{path("p/p.cpp"), path("p/main.cpp"),
                                                           path("cpplib/sub/tree.cpp")}));
  EXPECT_EQ(FakeBuilder::output, path("p/submission.cpp"));
  // Precompiled headers are the workspace's, shared by its problems.
  EXPECT_EQ(FakeBuilder::cacheDir, path(".velmo/preamble-cache"));
  EXPECT_EQ(FakeBuilder::lockFile, path(".velmo/lock"));
  EXPECT_EQ(read(root_ / "submission.cpp"), "built\n");
}

// A main.cpp in the folder is ignored for a topcoder problem; the type decides, not the presence
// of the file.
TEST_F(CppSubmissionTest, TopcoderProblemHandsNoMainFile) {
  makeProblem("p", "topcoder,C,f:int");
  write(dir() / "main.cpp", "int main() {}\n");
  ASSERT_EQ(runStep(), "");
  EXPECT_EQ(FakeBuilder::inputs, std::vector<std::string>{path("p/p.cpp")});
}

// Values go to the builder without range checks: -1 arrives as -1. A keep_macros that is present
// but empty gives a list with one empty text, not an empty list and not the default.
TEST_F(CppSubmissionTest, PresentSettingsArePassedAsRead) {
  makeProblem("p", "file,stdin,stdout");
  const struct {
    const char* settings;
    std::vector<std::string> macros;
    int limit;
  } cases[] = {
      {"keep_macros: A, B ,C\nmax_consequent_empty_lines: -1\n", {"A", "B", "C"}, -1},
      {"keep_macros:\nmax_consequent_empty_lines: 0\n", {""}, 0},
  };
  for (const auto& c : cases) {
    write(root_ / "velmo.ini", std::string("[cpp]\nclang_options: -x\n") + c.settings);
    ASSERT_EQ(runStep(), "") << c.settings;
    EXPECT_EQ(FakeBuilder::options, std::vector<std::string>{"-x"});
    EXPECT_EQ(FakeBuilder::macros, c.macros) << c.settings;
    EXPECT_EQ(FakeBuilder::limit, c.limit) << c.settings;
  }
}

// clang_options is read first, the other settings next and the problem last. Each case uses an
// unknown problem, so an error about a setting proves that the setting was read earlier.
TEST_F(CppSubmissionTest, SettingsFailInReadingOrderBeforeTheBuilderRuns) {
  makeProblem("p", "file,stdin,stdout");
  const struct {
    const char* velmoIni;
    const char* problemId;
    config::ConfigErrorKind kind;
    const char* message;
  } cases[] = {
      // Missing clang_options comes before the problem, so an unknown one is not the error.
      {"[cpp]\nkeep_macros: X\n", "nosuch", config::ConfigErrorKind::NoOption, ""},
      {"[core]\nlanguage: cpp\n", "nosuch", config::ConfigErrorKind::NoSection, ""},
      {"[cpp]\nclang_options: -x\nmax_consequent_empty_lines: two\n", "nosuch",
       config::ConfigErrorKind::OtherProblem, "Couldn't parse option two"},
      {"[cpp]\nclang_options: -x\n", "nosuch", config::ConfigErrorKind::OtherProblem,
       "No such problem"},
  };
  for (const auto& c : cases) {
    write(root_ / "velmo.ini", c.velmoIni);
    config::Context context(root_);
    try {
      inlineCppWithEntry(context, c.problemId, &FakeBuilder::entry);
      ADD_FAILURE() << "no error for " << c.velmoIni;
    } catch (const config::CommandError& error) {
      EXPECT_EQ(error.error().kind, c.kind) << c.velmoIni;
      // An empty message in the table means that only the kind of error is compared.
      if (*c.message) {
        EXPECT_EQ(error.error().text, c.message);
      }
    }
  }
  // No case got as far as the builder.
  EXPECT_EQ(FakeBuilder::calls, 0);
}

// First the type is missing from problem.ini, then it has a value that can't be parsed.
TEST_F(CppSubmissionTest, ProblemWithoutTypeFailsBeforeTheBuilderRuns) {
  makeProblem("p", "file,stdin,stdout");
  write(dir() / "problem.ini", "[problem]\nname: p\n");
  EXPECT_NE(runStep(), "");
  write(dir() / "problem.ini", "[problem]\nname: p\ntype: sideways\n");
  EXPECT_EQ(runStep(), "Couldn't parse option sideways");
  EXPECT_EQ(FakeBuilder::calls, 0);
}

// The builder's code appears in the message unchanged, negative ones included. The copy to the
// root happens only after success, so the last good submission stays in place.
TEST_F(CppSubmissionTest, BuilderFailureIsReportedAndTheRootCopyStays) {
  makeProblem("p", "file,stdin,stdout");
  write(root_ / "submission.cpp", "previous success\n");
  for (int result : {1, 2, -1}) {
    FakeBuilder::result = result;
    EXPECT_EQ(runStep(), "C++ inliner failed with error code " + std::to_string(result));
    EXPECT_EQ(read(root_ / "submission.cpp"), "previous success\n");
  }
}

}  // namespace
}  // namespace velmo::cpp
