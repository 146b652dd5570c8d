#include "inline/inliner_stage.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendActions.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/raw_ostream.h"

#include "inline/track_macro.h"
#include "support/clang_run.h"

namespace velmo::internal {

namespace {

// Runs only the preprocessor, with the inclusion tracker watching it: the
// tracker needs nothing of the parse, and the optimizer's full parse of the
// result reports errors in the code. Skipping semantic analysis here makes
// this stage several times cheaper than a parse.
class InlinerFrontendAction : public clang::PreprocessOnlyAction {
public:
  InlinerFrontendAction(InclusionState &state, PreamblePlan &plan)
      : state(state), plan(plan) {}

protected:
  bool BeginSourceFileAction(clang::CompilerInstance &compiler) override {
    clang::Preprocessor &preprocessor = compiler.getPreprocessor();
    state.records.resize(1);
    state.records[0].path = "<CPP>";
    preprocessor.addPPCallbacks(
        std::make_unique<TrackMacro>(preprocessor, state));
    PreamblePlanner::watch(preprocessor, plan);
    return clang::PreprocessOnlyAction::BeginSourceFileAction(compiler);
  }

private:
  InclusionState &state;
  PreamblePlan &plan;
};

// An absolute name is looked up as it stands in either form; the quoted one
// is taken unless the name holds a '"'. No form can hold a line feed.
std::string includeLine(const std::string &input) {
  const std::string path = std::filesystem::absolute(input).string();
  if (path.find('\n') != std::string::npos ||
      (path.find('"') != std::string::npos &&
       path.find('>') != std::string::npos))
    throw std::runtime_error("Unsupported file name: " + input);
  if (path.find('"') == std::string::npos)
    return "#include \"" + path + "\"\n";
  return "#include <" + path + ">\n";
}

} // namespace

InlinerStage::InlinerStage(std::vector<std::string> clangOptions,
                           std::set<std::string> keepMacros)
    : clangOptions(std::move(clangOptions)), keepMacros(std::move(keepMacros)) {
}

void InlinerStage::prepare(InclusionState &state, ProgramHeaders &headers) {
  state.headers = &headers;
  state.keepMacros = &keepMacros;
  state.rebuildForSkippedBranch = [this](const std::string &path,
                                         const InclusionState &outer) {
    return rebuildForSkippedBranch(path, outer);
  };
}

// The header is read as the only include of a list, in a run of its own that
// knows what the program read before the branch. Its messages are the
// judge's to give under the branch's setting, so they are not printed; only
// a run that stops early (a fatal error) has no usable text.
std::optional<MarkedText>
InlinerStage::rebuildForSkippedBranch(const std::string &path,
                                      const InclusionState &outer) {
  InclusionState state;
  std::set<std::string> included;
  state.includedFiles = &included;
  state.outerIncluded = outer.outerIncluded;
  state.outerIncluded.insert(outer.includedFiles->begin(),
                             outer.includedFiles->end());
  state.earlierInputs = outer.earlierInputs;
  state.nested = true;
  prepare(state, *outer.headers);
  ClangRunSetup setup;
  setup.hiddenIncluder = mainPath;
  setup.mainFileText = includeLine(path);
  setup.diagnostics = &llvm::nulls();
  setup.countInStream = true;
  PreamblePlan unused;
  runClang(clangOptions, mainPath,
           std::make_unique<InlinerFrontendAction>(state, unused), setup);
  if (state.failed || state.records.size() != 1)
    return std::nullopt;
  MarkedText text = std::move(state.records[0].text);
  text.markers.clear();
  // The list's own line feed after the include.
  if (!text.text.empty() && text.text.back() == '\n')
    text.text.pop_back();
  return text;
}

std::string InlinerStage::run(const std::string &path) {
  results.push_back(runMarked(path, std::nullopt).text);
  return results.back();
}

MarkedText InlinerStage::runOnInputs(const std::vector<std::string> &inputs,
                                     const std::string &listPath) {
  std::string list;
  for (const std::string &input : inputs)
    list += includeLine(input);
  MarkedText marked = runMarked(listPath, list);
  results.push_back(marked.text);
  return marked;
}

MarkedText
InlinerStage::runMarked(const std::string &path,
                        const std::optional<std::string> &mainFileText) {
  InclusionState state;
  ProgramHeaders headers;
  state.includedFiles = &includedFiles;
  prepare(state, headers);
  mainPath = path;
  ClangRunSetup setup;
  setup.hiddenIncluder = path;
  setup.mainFileText = mainFileText;
  state.mainIsInputList = mainFileText.has_value();
  plan = PreamblePlan();
  if (!runClang(clangOptions, path,
                std::make_unique<InlinerFrontendAction>(state, plan), setup))
    throw std::runtime_error("Compilation error");
  if (state.failed || state.records.size() != 1)
    throw std::logic_error("Velmo inliner error");
  guards.insert(guards.end(), state.guardMacros.begin(),
                state.guardMacros.end());
  return std::move(state.records[0].text);
}

} // namespace velmo::internal
