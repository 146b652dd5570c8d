// Solutions over the guarded competitive-programming library in
// tests/fixtures/optimizer_library/lib: the submission must build alone with
// g++, print what the original prints, and hold only a fraction of the
// headers' text. Each test prints the size ratio it reached.

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "optimizer_test_support.h"
#include "velmo/inliner.h"

namespace velmo::internal {
namespace {

namespace fs = std::filesystem;

const fs::path libraryRoot = fs::path(VELMO_FIXTURES_DIR) / "optimizer_library";

/// The headers that `source` includes from the library, followed through
/// the headers themselves, each counted once.
std::set<fs::path> includedHeaders(const fs::path &source) {
  std::set<fs::path> headers;
  std::vector<fs::path> pending{source};
  // The set doubles as the list of visited files, so headers that include each other cannot keep
  // this loop running.
  while (!pending.empty()) {
    const fs::path file = pending.back();
    pending.pop_back();
    for (const std::string &line : test_support::readLines(file)) {
      const std::string prefix = "#include \"";
      // Only includes in quotes that start their line in exactly this spelling count; those in
      // angle brackets are left out of the total.
      if (line.rfind(prefix, 0) != 0)
        continue;
      const std::string name =
          line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
      // Names are resolved against lib alone, not against the folder of the including file. A name
      // that does not exist there still enters the set, and fs::file_size throws on it later.
      const fs::path header = libraryRoot / "lib" / name;
      if (headers.insert(header).second)
        pending.push_back(header);
    }
  }
  return headers;
}

// A solution and its size limit: with 0.2 and 100,000 bytes of included headers, the submission
// must stay below 20,000 bytes.
struct LibraryCase {
  const char *solution;
  /// Largest allowed submission size, as a share of the included headers.
  double maximumRatio;
};

class OptimizerLibrary : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(OptimizerLibrary, SubmissionIsSmallAndBehavesAsTheOriginal) {
  test_support::TempDir work;
  const fs::path solution = libraryRoot / GetParam().solution;
  const fs::path submission = work.path() / "submission.cpp";

  std::vector<std::string> options = test_support::systemHeaderOptions();
  options.insert(options.end(), {"-I", (libraryRoot / "lib").string(), "-DONLINE_JUDGE"});
  // These pointers borrow from the strings in options, which must be complete before this point,
  // since growing the vector could move them.
  std::vector<const char *> optionPointers;
  for (const std::string &option : options)
    optionPointers.push_back(option.c_str());
  const char *macros[] = {"_WIN32", "_WIN64", "_MSC_VER", "__GNUC__", "__cplusplus"};
  const std::string input = solution.string();
  const char *inputs[] = {input.c_str()};
  // The counts 5 and 1 must match the lengths of the macros and inputs arrays, as the callee gets
  // bare pointers.
  ASSERT_EQ(run_cpp_inliner(work.path().c_str(), optionPointers.data(),
                            static_cast<int>(optionPointers.size()), macros, 5, 2, inputs, 1,
                            submission.c_str(), nullptr, nullptr),
            0);

  const std::string stdinText = test_support::readFile(libraryRoot / "stdin");
  const test_support::RunResult original = test_support::compileAndRun(
      solution, "original", {"-std=c++17", "-DONLINE_JUDGE", "-I", (libraryRoot / "lib").string()},
      work.path(), stdinText);
  ASSERT_TRUE(original.compiled) << original.compilerOutput;
  // Built without the -I that the original needs, so an include of the library left in the
  // submission fails the compilation here.
  const test_support::RunResult built = test_support::compileAndRun(
      submission, "submission", {"-std=c++17", "-DONLINE_JUDGE"}, work.path(), stdinText);
  ASSERT_TRUE(built.compiled) << built.compilerOutput;
  EXPECT_EQ(built.output, original.output);
  EXPECT_EQ(built.status, original.status);

  // Counts the headers only, not the solution's own text, while the submission's size below covers
  // everything in it.
  std::uintmax_t headerBytes = 0;
  for (const fs::path &header : includedHeaders(solution))
    headerBytes += fs::file_size(header);
  // Both sizes are integers, so without the casts any submission smaller than the headers would
  // give a ratio of 0.
  const double ratio =
      static_cast<double>(fs::file_size(submission)) / static_cast<double>(headerBytes);
  std::cout << GetParam().solution << ": submission " << fs::file_size(submission)
            << " bytes, included headers " << headerBytes << " bytes, ratio " << ratio << "\n";
  RecordProperty("ratio", std::to_string(ratio));
  EXPECT_LT(ratio, GetParam().maximumRatio);
}

INSTANTIATE_TEST_SUITE_P(Solutions, OptimizerLibrary,
                         ::testing::Values(LibraryCase{"few_features.cpp", 0.2},
                                           LibraryCase{"many_headers.cpp", 0.75}),
                         [](const auto &info) {
                           // Test names may not contain a dot, so few_features.cpp becomes
                           // few_features.
                           std::string name = info.param.solution;
                           return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace velmo::internal
