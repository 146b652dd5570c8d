// The builder's fixed sequence of steps: concatenate the sources, inline the
// user headers, drop #pragma once lines, optimize, check, and write the
// submission with runs of empty lines cut.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inline/line_markers.h"
#include "preamble/precompiled_headers.h"

namespace velmo::internal {

/// dir, one '/', and name; the '/' is always inserted.
std::string joinPath(const std::string &dir, const std::string &name);

/// One build of a submission. Work files "concat.cpp", "inlined.cpp" and
/// "optimized.cpp" go to the temporary directory and stay there after the
/// run.
class InlinerPipeline {
public:
  /// Trailing '/' and '\' are dropped from tempDir unless it has nothing else.
  explicit InlinerPipeline(std::string tempDir);
  virtual ~InlinerPipeline() = default;

  void setClangOptions(std::vector<std::string> options) {
    clangOptions = std::move(options);
  }
  void setKeepMacros(std::vector<std::string> macros) {
    keepMacros = std::move(macros);
  }
  /// A negative limit means no limit.
  void setMaxConsequentEmptyLines(int limit) {
    maxConsequentEmptyLines = limit;
  }

  /// Keeps precompiled system headers in the cache between runs; without a
  /// folder, every run parses them.
  void setPreambleCache(PreambleCacheLocation location) {
    preambleCache = std::move(location);
  }

  /// Builds outputFile from inputFiles, concatenated in order. Every failure
  /// is an exception (std::runtime_error "File not found: " + path for an
  /// input that cannot be read, "Compilation error" when clang fails); the
  /// output file is then left as it was.
  ///
  /// The optimized program is parsed once more before it is written; when
  /// that parse fails, the inlined program (nothing removed, no line
  /// markers) is written instead, and a warning with clang's first error
  /// goes to standard error. The run still succeeds: what it wrote compiles
  /// as the inputs do.
  void run(const std::vector<std::string> &inputFiles,
           const std::string &outputFile);

protected:
  /// The optimizer's text, and the precompiled headers its parse used.
  struct OptimizedProgram {
    std::string text;
    std::optional<ReadyPreamble> preamble;
  };

  /// The optimizer's step; a test can hand the rest of the run another
  /// result.
  virtual OptimizedProgram optimize(const std::string &inlinedPath,
                                    const std::vector<std::string> &keepMacros,
                                    const InsertedRanges &markers,
                                    const PreamblePlan &plan) const;

private:
  std::string absoluteTempDir() const;

  std::vector<std::string> clangOptions;
  std::vector<std::string> keepMacros{"_WIN32", "_WIN64", "_MSC_VER",
                                      "__GNUC__", "__cplusplus"};
  int maxConsequentEmptyLines = 2;
  PreambleCacheLocation preambleCache;
  std::string tempDir;
};

} // namespace velmo::internal
