// A submission that does not compile is never written. The pipeline here
// takes a piece out of its optimizer's result, as a faulty removal would;
// the check then writes the inlined program instead and says why.
#include "inliner_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "workspace_options.h"

namespace velmo::internal {
namespace {

namespace fs = std::filesystem;
using test_support::HeaderSetup;
using test_support::readFile;
using test_support::writeFile;

class CuttingPipeline : public InlinerPipeline {
public:
  CuttingPipeline(std::string tempDir, std::string cut)
      : InlinerPipeline(std::move(tempDir)), cut(std::move(cut)) {}

  int cuts() const { return cutsMade; }

protected:
  OptimizedProgram optimize(const std::string &inlinedPath,
                            const std::vector<std::string> &keepMacros,
                            const InsertedRanges &markers,
                            const PreamblePlan &plan) const override {
    OptimizedProgram program = InlinerPipeline::optimize(inlinedPath, keepMacros, markers, plan);
    if (const std::size_t at = program.text.find(cut); !cut.empty() && at != std::string::npos) {
      program.text.erase(at, cut.size());
      ++cutsMade;
    }
    return program;
  }

private:
  std::string cut;
  mutable int cutsMade = 0;
};

struct BrokenCase {
  const char *name;
  HeaderSetup setup;
  std::map<std::string, std::string> files;
  /// What the optimizer's result loses.
  std::string cut;
  /// The inlined program: libraries in, nothing removed, no line markers
  /// (the line of a dropped "#pragma once" and the line feed after each
  /// input stay).
  std::string full;
  /// clang's first error, and the line of the optimized file it shows.
  std::string error;
  std::string errorLine;
};

const std::string usingSolution =
    "#include <bits/stdc++.h>\n"
    "#include \"twice.h\"\n"
    "using namespace std;\n"
    "int unused() { return 1; }\n"
    "int main() { vector<int> v{1, 2}; cout << twice(v[0], v[1]) << endl; }\n";
const std::string twiceHeader = "#pragma once\n"
                                "inline int twice(int a, int b) { return std::max(a, b) * 2; }\n"
                                "inline int thrice(int a) { return 3 * a; }\n";
const std::string usingFull =
    "#include <bits/stdc++.h>\n"
    "inline int twice(int a, int b) { return std::max(a, b) * 2; }\n"
    "inline int thrice(int a) { return 3 * a; }\n"
    "\n"
    "using namespace std;\n"
    "int unused() { return 1; }\n"
    "int main() { vector<int> v{1, 2}; cout << twice(v[0], v[1]) << endl; }\n"
    "\n";

const BrokenCase brokenCases[] = {
    {"UsingDirectiveMingw",
     HeaderSetup::Mingw,
     {{"main.cpp", usingSolution}, {"lib/twice.h", twiceHeader}},
     "using namespace std;\n",
     usingFull,
     "optimized.cpp:4:14: error: no template named 'vector'",
     "int main() { vector<int> v{1, 2}; cout << twice(v[0], v[1]) << endl; }"},
    {"UsingDirectiveSystem",
     HeaderSetup::System,
     {{"main.cpp", usingSolution}, {"lib/twice.h", twiceHeader}},
     "using namespace std;\n",
     usingFull,
     "optimized.cpp:4:14: error: no template named 'vector'",
     "int main() { vector<int> v{1, 2}; cout << twice(v[0], v[1]) << endl; }"},
    // <vector> comes after code of the library's own: with the cache, the
    // check parses after precompiled headers that include it first.
    {"LateHeader",
     HeaderSetup::System,
     {{"main.cpp", "#include <cstdio>\n#include \"grid.h\"\n"
                   "int main() { std::printf(\"%zu\\n\", row(3).size()); }\n"},
      {"lib/grid.h",
       "#pragma once\nint cells = 1;\n#include <vector>\n"
       "inline std::vector<int> row(int n) { return std::vector<int>(n, cells); }\n"}},
     "int cells = 1;\n",
     "#include <cstdio>\nint cells = 1;\n#include <vector>\n"
     "inline std::vector<int> row(int n) { return std::vector<int>(n, cells); }\n\n"
     "int main() { std::printf(\"%zu\\n\", row(3).size()); }\n\n",
     "optimized.cpp:3:65: error: use of undeclared identifier 'cells'",
     "inline std::vector<int> row(int n) { return std::vector<int>(n, cells); }"},
    // The first error comes with its notes, and only it.
    {"InstantiationError",
     HeaderSetup::System,
     {{"main.cpp", "#include <algorithm>\n#include <vector>\n"
                   "struct P { int x; };\n"
                   "bool operator<(P a, P b) { return a.x < b.x; }\n"
                   "int main() { std::vector<P> v{{2}, {1}}; std::sort(v.begin(), v.end());\n"
                   "  return v[0].x - 1; }\n"}},
     "bool operator<(P a, P b) { return a.x < b.x; }\n",
     "#include <algorithm>\n#include <vector>\nstruct P { int x; };\n"
     "bool operator<(P a, P b) { return a.x < b.x; }\n"
     "int main() { std::vector<P> v{{2}, {1}}; std::sort(v.begin(), v.end());\n"
     "  return v[0].x - 1; }\n\n",
     "error: invalid operands to binary expression ('P' and 'P')",
     "int main() { std::vector<P> v{{2}, {1}}; std::sort(v.begin(), v.end());"},
};

class SubmissionCheckTest : public test_support::TempDirTest,
                            public ::testing::WithParamInterface<BrokenCase> {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(dir() / "work");
    fs::create_directories(dir() / "lib");
    for (const auto &[name, text] : GetParam().files)
      writeFile(dir() / name, text);
  }

  /// Builds the submission; stderr is what the build printed there.
  void build(InlinerPipeline &pipeline, const fs::path &cache, std::string &stderrText) {
    std::vector<std::string> options = test_support::workspaceClangOptions(GetParam().setup);
    options.insert(options.end(), {"-I", (dir() / "lib").string()});
    pipeline.setClangOptions(options);
    pipeline.setMaxConsequentEmptyLines(-1);
    if (!cache.empty())
      pipeline.setPreambleCache({cache.string(), (dir() / "lock").string()});
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(pipeline.run({(dir() / "main.cpp").string()}, output().string()));
    stderrText = ::testing::internal::GetCapturedStderr();
  }

  fs::path output() const { return dir() / "submission.cpp"; }
};

// Without the cache, with an empty one and with its entry, the check finds
// the same error and the same program is written.
TEST_P(SubmissionCheckTest, BrokenResultGivesTheFullSubmissionAndOneWarning) {
  const BrokenCase &broken = GetParam();
  for (const char *run : {"no cache", "cold", "warm"}) {
    SCOPED_TRACE(run);
    const fs::path cache = std::string(run) == "no cache" ? fs::path() : dir() / "cache";
    CuttingPipeline pipeline((dir() / "work").string(), broken.cut);
    std::string stderrText;
    build(pipeline, cache, stderrText);
    ASSERT_EQ(pipeline.cuts(), 1);

    EXPECT_EQ(readFile(output()), broken.full);
    EXPECT_EQ(stderrText.find("Warning: the optimized submission does not compile, so the full "
                              "submission (libraries inlined, nothing removed) was written "
                              "instead:\n"),
              0u)
        << stderrText;
    EXPECT_NE(stderrText.find(broken.error), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("\n" + broken.errorLine), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("error:", stderrText.find("error:") + 1), std::string::npos)
        << stderrText;
    EXPECT_EQ(stderrText.find("generated."), std::string::npos) << stderrText;
  }
}

// The same program from an optimizer that removes only what is unused.
TEST_P(SubmissionCheckTest, SoundResultIsWrittenAsTheOptimizerGaveIt) {
  for (const char *run : {"no cache", "cold", "warm"}) {
    SCOPED_TRACE(run);
    const fs::path cache = std::string(run) == "no cache" ? fs::path() : dir() / "cache";
    CuttingPipeline pipeline((dir() / "work").string(), "");
    std::string stderrText;
    build(pipeline, cache, stderrText);

    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(readFile(output()), readFile(dir() / "work/optimized.cpp"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmissionCheckTest, ::testing::ValuesIn(brokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::internal
