#include "inliner_pipeline.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

#include "check/submission_check.h"
#include "inline/inliner_stage.h"
#include "inline/line_filters.h"
#include "optimize/optimizer_stage.h"
#include "support/file_io.h"

#include "llvm/Support/raw_ostream.h"

namespace velmo::internal {

namespace {

std::string withoutTrailingSeparators(std::string dir) {
  std::size_t last = dir.find_last_not_of("/\\");
  if (last != std::string::npos)
    dir.erase(last + 1);
  return dir;
}

// Each input is followed by a line feed, so an input without a final one
// still ends before the next begins.
void concatenate(const std::vector<std::string> &inputFiles,
                 const std::string &concatPath) {
  std::string text;
  for (const std::string &input : inputFiles) {
    try {
      text += readFile(input);
    } catch (const std::runtime_error &) {
      // The work file shows how far the concatenation came.
      writeFile(concatPath, text);
      throw;
    }
    text += '\n';
  }
  writeFile(concatPath, text);
}

} // namespace

// The headers come precompiled where that changes nothing: all the program's
// system headers, or else those before its first code. A run without an
// entry builds it first: reading it back costs less than the parse it saves,
// so this run gains too.
InlinerPipeline::OptimizedProgram InlinerPipeline::optimize(
    const std::string &inlinedPath, const std::vector<std::string> &keepMacros,
    const InsertedRanges &markers, const PreamblePlan &plan) const {
  std::vector<PreamblePlan> plans{plan};
  if (!plan.lateHeaders.empty())
    plans.push_back(plan.early());
  for (const PreamblePlan &candidate : plans) {
    CachedPreamble cached =
        findPreamble(preambleCache, clangOptions, candidate);
    if (!cached.found)
      cached.ready = buildPreamble(preambleCache, clangOptions, candidate);
    if (!cached.ready)
      continue;
    OptimizedProgram program;
    const PrecompiledParse parse =
        optimizeWithPreamble(inlinedPath, clangOptions, keepMacros, markers,
                             *cached.ready, program.text);
    if (parse == PrecompiledParse::Done) {
      program.preamble = std::move(cached.ready);
      return program;
    }
    // An error is the plain parse's to report.
    if (parse == PrecompiledParse::Failed)
      break;
  }
  return {optimizeInlinedFile(inlinedPath, clangOptions, keepMacros, markers),
          std::nullopt};
}

std::string InlinerPipeline::absoluteTempDir() const {
  return std::filesystem::absolute(tempDir.empty() ? "." : tempDir).string();
}

std::string joinPath(const std::string &dir, const std::string &name) {
  return dir + "/" + name;
}

InlinerPipeline::InlinerPipeline(std::string tempDir)
    : tempDir(withoutTrailingSeparators(std::move(tempDir))) {}

void InlinerPipeline::run(const std::vector<std::string> &inputFiles,
                          const std::string &outputFile) {
  std::string concatPath = joinPath(tempDir, "concat.cpp");
  std::string inlinedPath = joinPath(tempDir, "inlined.cpp");

  concatenate(inputFiles, concatPath);

  // clang reads the inputs through a list of includes rather than through
  // concat.cpp, so that each input's quoted includes start from its own
  // folder and every message names the input's own file and line.
  InlinerStage inliner(clangOptions, std::set<std::string>(keepMacros.begin(),
                                                           keepMacros.end()));
  MarkedText inlined = inliner.runOnInputs(
      inputFiles, joinPath(absoluteTempDir(), "inputs.cpp"));
  const MarkedText program = dropPragmaOnceLines(inlined);
  auto [workText, markers] = insertMarkers(program);
  writeFile(inlinedPath, workText);

  std::vector<std::string> keepMacrosWithGuards = keepMacros;
  keepMacrosWithGuards.insert(keepMacrosWithGuards.end(),
                              inliner.guardMacros().begin(),
                              inliner.guardMacros().end());
  const OptimizedProgram optimized = optimize(inlinedPath, keepMacrosWithGuards,
                                              markers, inliner.preamblePlan());

  // The text is checked as it would be written, beside the work file the
  // optimizer parsed, so that its includes find what that parse found.
  std::string submission =
      limitEmptyLines(optimized.text, maxConsequentEmptyLines);
  const std::string checkedPath = joinPath(tempDir, "optimized.cpp");
  writeFile(checkedPath, submission);
  if (const std::optional<std::string> error = findSubmissionError(
          checkedPath, clangOptions,
          optimized.preamble ? &*optimized.preamble : nullptr)) {
    llvm::errs() << "Warning: the optimized submission does not compile, so "
                    "the full submission (libraries inlined, nothing "
                    "removed) was written instead:\n"
                 << *error;
    llvm::errs().flush();
    submission = limitEmptyLines(program.text, maxConsequentEmptyLines);
  }
  replaceFile(outputFile, submission);
}

} // namespace velmo::internal
