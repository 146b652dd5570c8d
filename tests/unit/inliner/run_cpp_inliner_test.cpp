/*
 * Runs whole builds through the C interface in a temporary directory and checks the return code
 * and the files left on disk. A build joins the inputs into work/concat.cpp, expands includes into
 * work/inlined.cpp and at last replaces the submission. The failure tests read these files to see
 * how far a build got, and that an earlier submission survives. The fixture holds the clang
 * options, which a test may extend before it builds.
 */
#include "velmo/inliner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmo {
namespace {

using velmo::test_support::readFile;
using velmo::test_support::writeFile;
namespace fs = std::filesystem;

// The result borrows the strings' buffers, so texts must outlive it and stay unchanged; a
// temporary vector must not be passed if the pointers are kept beyond the statement.
std::vector<const char *> pointers(const std::vector<std::string> &texts) {
  std::vector<const char *> result;
  for (const std::string &text : texts)
    result.push_back(text.c_str());
  return result;
}

class RunCppInlinerTest : public velmo::test_support::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(dir() / "work");
    // With -nostdinc the standard directories are not searched, so the tests depend on no
    // installed header; an include that is not beside its includer must be in lib.
    options = {"-std=c++17", "-nostdinc", "-I", (dir() / "lib").string()};
  }

  // Input names are relative to the test's directory. Returns the code of the build: 0 for
  // success, 1 for failure.
  int build(const std::vector<std::string> &inputNames, int limit = 2) {
    std::vector<std::string> inputs;
    for (const std::string &name : inputNames)
      inputs.push_back((dir() / name).string());
    return buildWith((dir() / "work").string(), inputs, output().string(), limit);
  }

  // Takes full paths, so that a test can pass a bad work directory or output path.
  int buildWith(const std::string &tempDir, const std::vector<std::string> &inputs,
                const std::string &outputPath, int limit = 2, const std::string &cacheDir = {}) {
    // Named locals keep both pointer arrays alive for the whole call; the strings behind them
    // belong to options and inputs.
    std::vector<const char *> optionPointers = pointers(options);
    std::vector<const char *> inputPointers = pointers(inputs);
    const char *macros[] = {"ONLINE_JUDGE"};
    return run_cpp_inliner(tempDir.c_str(), optionPointers.data(),
                           static_cast<int>(optionPointers.size()), macros, 1, limit,
                           inputPointers.data(), static_cast<int>(inputPointers.size()),
                           outputPath.c_str(), cacheDir.c_str(), (dir() / "lock").c_str());
  }

  fs::path output() const { return dir() / "submission.cpp"; }
  /// The work file's line marker naming line `line` of the file at `name`.
  std::string marker(int line, const fs::path &name) const {
    return "#line " + std::to_string(line) + " \"" + (dir() / name).string() + "\"\n";
  }
  fs::path work(const char *name) const { return dir() / "work" / name; }

  std::vector<std::string> options;
};

TEST_F(RunCppInlinerTest, ConcatenatesInputsEachEndedByALineFeed) {
  writeFile(dir() / "a.cpp", "static_assert(1);");
  writeFile(dir() / "empty.cpp", "");
  writeFile(dir() / "b.cpp", "static_assert(2);\n");

  ASSERT_EQ(build({"a.cpp", "empty.cpp", "b.cpp"}, -1), 0);

  EXPECT_EQ(readFile(work("concat.cpp")), "static_assert(1);\n\nstatic_assert(2);\n\n");
  // Line markers name each input's own lines; they exist only in the work file.
  EXPECT_EQ(readFile(work("inlined.cpp")),
            marker(1, "a.cpp") + "static_assert(1);\n" + marker(2, "work/inputs.cpp") +
                marker(1, "empty.cpp") + "\n" + marker(3, "work/inputs.cpp") + marker(1, "b.cpp") +
                "static_assert(2);\n\n" + marker(4, "work/inputs.cpp"));
  EXPECT_EQ(readFile(output()), "static_assert(1);\n\nstatic_assert(2);\n\n");
}

TEST_F(RunCppInlinerTest, InlinesHeadersDropsPragmaOnceAndLimitsEmptyLines) {
  writeFile(dir() / "lib/h.h", "#pragma once\n\n\n\nint h;\n");
  writeFile(dir() / "main.cpp", "\n#include \"h.h\"\n#include \"h.h\"\nint main() { return h; }\n");

  ASSERT_EQ(build({"main.cpp"}, 1), 0);

  EXPECT_EQ(readFile(work("inlined.cpp")),
            // The dropped "#pragma once" leaves an empty line, so h.h keeps its numbers.
            marker(1, "main.cpp") + "\n" + marker(1, "lib/h.h") + "\n\n\n\nint h;\n\n" +
                marker(3, "main.cpp") + "\nint main() { return h; }\n\n" +
                marker(2, "work/inputs.cpp"));
  EXPECT_EQ(readFile(output()), "int h;\n\nint main() { return h; }\n\n");
}

// Each input is the text of a translation unit of its own: one that an
// earlier input included is not read again, though it has no guard.
TEST_F(RunCppInlinerTest, AnInputThatAnEarlierInputIncludedIsNotReadAgain) {
  writeFile(dir() / "lib/util.cpp", "inline int util() { return 3; }\n");
  writeFile(dir() / "main.cpp", "#include \"util.cpp\"\nint main() { return util(); }\n");

  ASSERT_EQ(build({"main.cpp", "lib/util.cpp"}), 0);

  // The skipped second input still leaves its line feed. Together with the one added after
  // main.cpp that makes two empty lines at the end, which the default limit of 2 allows.
  EXPECT_EQ(readFile(output()),
            "inline int util() { return 3; }\n\nint main() { return util(); }\n\n\n");
}

// The input array of an empty vector may be a null pointer; with a count of 0 that is no error.
TEST_F(RunCppInlinerTest, NoInputsGiveAnEmptySubmission) {
  ASSERT_EQ(build({}), 0);

  EXPECT_EQ(readFile(work("concat.cpp")), "");
  EXPECT_EQ(readFile(output()), "");
}

// The path ends in two slashes and a backslash, so both kinds of separator must go. On a POSIX
// system a backslash left in place would count as part of a file name.
TEST_F(RunCppInlinerTest, TrailingSeparatorsOfTheTemporaryDirectoryAreDropped) {
  writeFile(dir() / "a.cpp", "int a;\n");

  ASSERT_EQ(buildWith((dir() / "work").string() + "//\\", {(dir() / "a.cpp").string()},
                      output().string()),
            0);

  EXPECT_EQ(readFile(work("concat.cpp")), "int a;\n\n");
}

// The inputs are joined one after the other, so the text of a.cpp is already in concat.cpp when
// the missing file stops the build.
TEST_F(RunCppInlinerTest, MissingInputFailsAfterTheInputsBeforeIt) {
  writeFile(dir() / "a.cpp", "int a;\n");
  writeFile(output(), "previous submission\n");

  EXPECT_EQ(build({"a.cpp", "missing.cpp"}), 1);

  EXPECT_EQ(readFile(work("concat.cpp")), "int a;\n\n");
  EXPECT_FALSE(fs::exists(work("inlined.cpp")));
  EXPECT_EQ(readFile(output()), "previous submission\n");
}

TEST_F(RunCppInlinerTest, DirectoryAsInputFails) {
  fs::create_directories(dir() / "folder.cpp");

  EXPECT_EQ(build({"folder.cpp"}), 1);
}

TEST_F(RunCppInlinerTest, CompilationErrorLeavesTheSubmissionUntouched) {
  writeFile(dir() / "main.cpp", "int main( {\n");
  writeFile(output(), "previous submission\n");

  EXPECT_EQ(build({"main.cpp"}), 1);

  // Inlining only preprocesses; the parse of the inlined program finds the error.
  EXPECT_EQ(readFile(work("concat.cpp")), "int main( {\n\n");
  EXPECT_EQ(readFile(work("inlined.cpp")),
            marker(1, "main.cpp") + "int main( {\n\n" + marker(2, "work/inputs.cpp"));
  EXPECT_EQ(readFile(output()), "previous submission\n");
}

// The option is refused before inlined.cpp is written, unlike an error in the program's syntax,
// which shows up after it.
TEST_F(RunCppInlinerTest, AnOptionClangDoesNotKnowFailsTheBuild) {
  writeFile(dir() / "main.cpp", "int main() {}\n");
  writeFile(output(), "previous submission\n");
  options.push_back("-fno-such-option");

  EXPECT_EQ(build({"main.cpp"}), 1);

  EXPECT_FALSE(fs::exists(work("inlined.cpp")));
  EXPECT_EQ(readFile(output()), "previous submission\n");
}

// The old inlined.cpp stays as it was, so after a failed build that file may come from an earlier
// run.
TEST_F(RunCppInlinerTest, PreprocessorErrorStopsBeforeTheInlinedFile) {
  writeFile(dir() / "main.cpp", "#include \"nope.h\"\n");
  writeFile(work("inlined.cpp"), "earlier work\n");
  writeFile(output(), "previous submission\n");

  EXPECT_EQ(build({"main.cpp"}), 1);

  EXPECT_EQ(readFile(work("inlined.cpp")), "earlier work\n");
  EXPECT_EQ(readFile(output()), "previous submission\n");
}

// The three failures are a work directory that does not exist, an output in a directory that does
// not exist, and an output path taken by a directory. The final listing also shows that neither
// missing directory was created.
TEST_F(RunCppInlinerTest, UnwritableFilesFail) {
  writeFile(dir() / "a.cpp", "int a;\n");
  std::vector<std::string> inputs{(dir() / "a.cpp").string()};

  EXPECT_EQ(buildWith((dir() / "missing").string(), inputs, output().string()), 1);
  EXPECT_EQ(buildWith((dir() / "work").string(), inputs, (dir() / "missing/out.cpp").string()), 1);

  fs::create_directories(dir() / "taken");
  EXPECT_EQ(buildWith((dir() / "work").string(), inputs, (dir() / "taken").string()), 1);
  // The temporary file of the failed replacement is gone.
  std::set<std::string> left;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"a.cpp", "taken", "work"}));
}

// Mode 0640 differs from the 0644 that a new file commonly gets and from the 0600 usual for
// temporary files, so a replacement that did not copy the old mode would show.
TEST_F(RunCppInlinerTest, ReplacedSubmissionKeepsItsPermissions) {
  writeFile(dir() / "a.cpp", "static_assert(1);\n");
  writeFile(output(), "previous submission\n");
  fs::permissions(output(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_EQ(build({"a.cpp"}), 0);

  EXPECT_EQ(readFile(output()), "static_assert(1);\n\n");
  EXPECT_EQ(fs::status(output()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Each call spoils one argument: the work directory, the output path, the option count, an element
// of the input array, then the array itself while its count is 1. The result must be a return
// code, since C callers cannot catch an exception.
TEST_F(RunCppInlinerTest, BadArgumentsFailWithoutThrowing) {
  const char *input = "a.cpp";
  const char *nullElement[] = {nullptr};
  const char *temp = "work";
  const char *out = "out.cpp";

  EXPECT_EQ(run_cpp_inliner(nullptr, nullptr, 0, nullptr, 0, 2, &input, 1, out, nullptr, nullptr),
            1);
  EXPECT_EQ(run_cpp_inliner(temp, nullptr, 0, nullptr, 0, 2, &input, 1, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(run_cpp_inliner(temp, nullptr, -1, nullptr, 0, 2, &input, 1, out, nullptr, nullptr), 1);
  EXPECT_EQ(run_cpp_inliner(temp, nullptr, 0, nullptr, 0, 2, nullElement, 1, out, nullptr, nullptr),
            1);
  EXPECT_EQ(run_cpp_inliner(temp, nullptr, 0, nullptr, 0, 2, nullptr, 1, out, nullptr, nullptr), 1);
}

} // namespace
} // namespace velmo
