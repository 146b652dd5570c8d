#include "inliner_stage.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "clang/AST/ASTConsumer.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Tooling/CompilationDatabase.h"
#include "clang/Tooling/Tooling.h"

#include "source_location.h"
#include "track_macro.h"

namespace velmo::internal {

namespace {

// Parses the whole translation unit, so errors in the code fail the run, with
// the inclusion tracker watching the preprocessor.
class InlinerFrontendAction : public clang::ASTFrontendAction {
public:
  explicit InlinerFrontendAction(InclusionState &state) : state(state) {}

  std::unique_ptr<clang::ASTConsumer>
  CreateASTConsumer(clang::CompilerInstance &compiler,
                    llvm::StringRef /*inFile*/) override {
    clang::Preprocessor &preprocessor = compiler.getPreprocessor();
    state.records.resize(1);
    state.records[0].path = "<CPP>";
    preprocessor.addPPCallbacks(
        std::make_unique<TrackMacro>(preprocessor, state));
    return std::make_unique<clang::ASTConsumer>();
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
