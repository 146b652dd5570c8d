#include "inliner_pipeline.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "file_io.h"
#include "inliner_stage.h"
#include "line_filters.h"
#include "optimizer_stage.h"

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
  std::ofstream out(concatPath, std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("Cannot write file: " + concatPath);
  for (const std::string &input : inputFiles) {
    std::string bytes = readFile(input);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.put('\n');
  }
  out.close();
  if (!out)
    throw std::runtime_error("Cannot write file: " + concatPath);
}

} // namespace

// The headers come precompiled where that changes nothing: all the program's
// system headers, or else those before its first code. A run without an
// entry builds it first: reading it back costs less than the parse it saves,
// so this run gains too.
std::string InlinerPipeline::optimize(
    const std::string &inlinedPath, const std::vector<std::string> &keptMacros,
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
    std::string program;
    const PrecompiledParse parse = optimizeWithPreamble(
        inlinedPath, clangOptions, keptMacros, markers, *cached.ready, program);
    if (parse == PrecompiledParse::Done)
      return program;
    // An error is the plain parse's to report.
    if (parse == PrecompiledParse::Failed)
      break;
  }
  return optimizeInlinedFile(inlinedPath, clangOptions, keptMacros, markers);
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
  InlinerStage inliner(clangOptions);
  MarkedText inlined = inliner.runOnInputs(
      inputFiles, joinPath(absoluteTempDir(), "inputs.cpp"));
  auto [workText, markers] = insertMarkers(dropPragmaOnceLines(inlined));
  writeFile(inlinedPath, workText);

  std::vector<std::string> keptMacros = macrosToKeep;
  keptMacros.insert(keptMacros.end(), inliner.guardMacros().begin(),
                    inliner.guardMacros().end());
  const std::string program =
      optimize(inlinedPath, keptMacros, markers, inliner.preamblePlan());
  replaceFile(outputFile, limitEmptyLines(program, maxConsequentEmptyLines));
}

} // namespace velmo::internal
