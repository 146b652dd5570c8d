#include "inliner_stage.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendActions.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/Tooling.h"

#include "source_location.h"
#include "track_macro.h"

namespace velmo::internal {

namespace {

// Runs only the preprocessor, with the inclusion tracker watching it: the
// tracker needs nothing of the parse, and the optimizer's full parse of the
// result reports errors in the code. Skipping semantic analysis here makes
// this stage several times cheaper than a parse.
class InlinerFrontendAction : public clang::PreprocessOnlyAction {
public:
  explicit InlinerFrontendAction(InclusionState &state) : state(state) {}

protected:
  bool BeginSourceFileAction(clang::CompilerInstance &compiler) override {
    clang::Preprocessor &preprocessor = compiler.getPreprocessor();
    state.records.resize(1);
    state.records[0].path = "<CPP>";
    preprocessor.addPPCallbacks(
        std::make_unique<TrackMacro>(preprocessor, state));
    return clang::PreprocessOnlyAction::BeginSourceFileAction(compiler);
  }

private:
  InclusionState &state;
};

class InlinerFrontendActionFactory
    : public clang::tooling::FrontendActionFactory {
public:
  explicit InlinerFrontendActionFactory(InclusionState &state) : state(state) {}

  std::unique_ptr<clang::FrontendAction> create() override {
    return std::make_unique<InlinerFrontendAction>(state);
  }

private:
  InclusionState &state;
};

} // namespace

InlinerStage::InlinerStage(std::vector<std::string> clangOptions)
    : clangOptions(std::move(clangOptions)) {}

std::string InlinerStage::run(const std::string &path) {
  std::unique_ptr<clang::tooling::FixedCompilationDatabase> database =
      createCompilationDatabase(clangOptions);
  if (database == nullptr)
    throw std::runtime_error("Compilation error");

  InclusionState state;
  state.includedFiles = &includedFiles;
  InlinerFrontendActionFactory factory(state);
  clang::tooling::ClangTool tool(*database, {path});
  if (tool.run(&factory) != 0)
    throw std::runtime_error("Compilation error");
  if (state.failed || state.records.size() != 1)
    throw std::logic_error("Velmo inliner error");

  results.push_back(std::move(state.records[0].text));
  return results.back();
}

} // namespace velmo::internal
