#include "usage/late_parsed_functions.h"

#include "clang/AST/Decl.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/SourceManager.h"

namespace velmo::internal {

void parseLateParsedFunctions(clang::Sema &sema, OptimizerState &state) {
  clang::DiagnosticsEngine &diagnostics = sema.getDiagnostics();
  diagnostics.setSuppressAllDiagnostics(true);
  const clang::SourceManager &sourceManager = sema.getSourceManager();

  // Parsing a body may add entries to the map; collect first.
  std::vector<clang::FunctionDecl *> functions;
  for (const auto &entry : sema.LateParsedTemplateMap) {
    auto *function = const_cast<clang::FunctionDecl *>(entry.first);
    if (function->isLateTemplateParsed() &&
        sourceManager.isInMainFile(function->getOuterLocStart()))
      functions.push_back(function);
  }
  for (clang::FunctionDecl *function : functions) {
    state.lateParsedFunctions.push_back(function);
    auto found = sema.LateParsedTemplateMap.find(function);
    if (found == sema.LateParsedTemplateMap.end() ||
        !function->isLateTemplateParsed() || sema.LateTemplateParser == nullptr)
      continue;
    sema.LateTemplateParser(sema.OpaqueParser, *found->second);
  }
  if (!functions.empty())
    sema.PerformPendingInstantiations();
  diagnostics.setSuppressAllDiagnostics(false);
}

} // namespace velmo::internal
