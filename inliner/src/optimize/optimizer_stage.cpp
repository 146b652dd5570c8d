#include "optimize/optimizer_stage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/ASTContext.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/raw_ostream.h"

#include "optimize/header_comment_remover.h"
#include "optimize/namespace_merger.h"
#include "optimize/range_rewriter.h"
#include "optimize/remove_inactive_preprocessor_blocks.h"
#include "optimize/unused_decl_remover.h"
#include "preamble/instantiation_recorder.h"
#include "preamble/late_header_check.h"
#include "preamble/precompiled_headers.h"
#include "support/clang_run.h"
#include "support/source_location.h"
#include "usage/decl_location_indexer.h"
#include "usage/directive_holders.h"
#include "usage/kept_branch_reach.h"
#include "usage/late_parsed_functions.h"
#include "usage/names_in_kept_branches.h"
#include "usage/optimizer_state.h"
#include "usage/reachability.h"
#include "usage/usage_graph_builder.h"

namespace velmo::internal {

/// Runs the passes once clang has parsed the whole translation unit.
class OptimizerConsumer : public clang::ASTConsumer {
public:
  OptimizerConsumer(clang::CompilerInstance &compiler,
                    std::unique_ptr<RangeRewriter> rewriter,
                    RemoveInactivePreprocessorBlocks *inactiveBlocks,
                    const InsertedRanges *inserted, std::string *resultText,
                    const ReadyPreamble *preamble,
                    const LateHeaderIncludes *lateIncludes, bool *unsound)
      : compiler(compiler), sourceManager(compiler.getSourceManager()),
        rangeRewriter(std::move(rewriter)), inactiveBlocks(inactiveBlocks),
        inserted(inserted), resultText(resultText),
        precompiled(preamble != nullptr), preamble(preamble),
        lateIncludes(lateIncludes), unsound(unsound) {}

  void HandleTranslationUnit(clang::ASTContext &context) override;

  clang::ASTMutationListener *GetASTMutationListener() override {
    return precompiled ? &instantiations : nullptr;
  }

private:
  std::string mainFileText() const;

  clang::CompilerInstance &compiler;
  clang::SourceManager &sourceManager;
  std::unique_ptr<RangeRewriter> rangeRewriter;
  RemoveInactivePreprocessorBlocks *inactiveBlocks;
  const InsertedRanges *inserted;
  std::string *resultText;
  /// Whether the system headers came precompiled.
  bool precompiled;
  const ReadyPreamble *preamble;
  const LateHeaderIncludes *lateIncludes;
  bool *unsound;
  InstantiationRecorder instantiations;
  OptimizerState state;
};

// The passes, in the order they run. The inactive-block listener watches the
// preprocessor while clang parses; everything below runs on the parsed tree.
// Passes that remove text only mark ranges in the one rewriter, so none sees
// the text shifted by another; the marks are applied once at the end.
//  1. read what the skipped branches of kept blocks name
//     (names_in_kept_branches);
//  2. parse the postponed template bodies of the main file
//     (late_parsed_functions);
//  3. file every written declaration by location and kind
//     (decl_location_indexer);
//  4. build the usage graph and its roots (usage_graph_builder), add what
//     the skipped kept branches reach, as roots or as uses of the
//     declaration that holds them (kept_branch_reach), and the
//     declarations that stay for their directives (directive_holders);
//  5. find what the roots reach (reachability);
//  6. mark the unused declarations (unused_decl_remover);
//  7. find the adjacent blocks of one namespace (namespace_merger);
//  8. mark the inactive preprocessor branches and the macros that lost every
//     use (remove_inactive_preprocessor_blocks);
//  9. mark the namespace joins that only removed text separates
//     (namespace_merger);
// 10. mark the comments of inlined headers whose code all went
//     (header_comment_remover);
// 11. apply the marks, with the lines they emptied (range_rewriter).
void OptimizerConsumer::HandleTranslationUnit(clang::ASTContext &context) {
  // The stage fails on any error; passes over a broken tree would only
  // produce text that is thrown away.
  if (context.getDiagnostics().hasErrorOccurred())
    return;
  clang::TranslationUnitDecl *unit = context.getTranslationUnitDecl();
  // Every pass sees the line markers as text that is already gone.
  const clang::SourceLocation fileStart =
      sourceManager.getLocForStartOfFile(sourceManager.getMainFileID());
  for (const auto &[offset, length] : *inserted)
    rangeRewriter->removeInsertedText(
        fileStart.getLocWithOffset(static_cast<int>(offset)),
        static_cast<unsigned>(length));
  if (precompiled) {
    // The walks see what this parse declared, and the usage graph also what
    // it instantiated from the headers' templates.
    const std::vector<clang::Decl *> parsed = declsOfThisParse(context);
    if (!lateHeadersWereOutOfSight(preamble->lateHeaders,
                                   preamble->spelledNames, *lateIncludes,
                                   parsed, sourceManager)) {
      *unsound = true;
      return;
    }
    context.setTraversalScope(parsed);
  }
  const KeptBranchNames keptBranchNames = collectNamesInKeptBranches(
      sourceManager, inactiveBlocks->skippedRanges(),
      inactiveBlocks->keptBlocks(), inactiveBlocks->macroBodies());

  // Postponed bodies are parsed first, so that every pass sees them.
  parseLateParsedFunctions(compiler.getSema(), state);

  DeclLocationIndexer(state).TraverseDecl(unit);

  {
    UsageGraphBuilder builder(sourceManager, state);
    if (precompiled)
      builder.walkEachDeclarationOnce();
    builder.TraverseDecl(unit);
    if (precompiled)
      builder.traverseInstantiations(instantiations.made());
    builder.linkMacroInvocations();
    builder.linkDependentNames();
  }
  keepWhatKeptBranchesReach(context, keptBranchNames.branches, state);
  keepDirectiveHolders(context, inactiveBlocks->keptBlocks(), state);

  const UsedDecls usedDecls = findUsedDecls(state);
  RemovedDecls removedDecls;
  {
    UnusedDeclRemover remover(sourceManager, usedDecls, removedDecls,
                              *rangeRewriter, inactiveBlocks->keptBlocks());
    remover.TraverseDecl(unit);
    remover.finalizeDeclaratorGroups(context);
  }

  NamespaceMerger merger(sourceManager, removedDecls, *rangeRewriter);
  merger.TraverseDecl(unit);
  inactiveBlocks->apply(keptBranchNames.spelled);
  merger.markJoins(context.getLangOpts());
  removeCommentsOfRemovedHeaders(sourceManager, context.getLangOpts(),
                                 *rangeRewriter);

  rangeRewriter->applyChanges();
  *resultText = mainFileText();
}

std::string OptimizerConsumer::mainFileText() const {
  const clang::FileID mainFile = sourceManager.getMainFileID();
  if (const clang::RewriteBuffer *buffer =
          rangeRewriter->getRewriteBufferFor(mainFile))
    return std::string(buffer->begin(), buffer->end());
  if (std::optional<llvm::MemoryBufferRef> buffer =
          sourceManager.getBufferOrNone(mainFile))
    return buffer->getBuffer().str();
  return "Inliner error";
}

/// Creates the consumer, the range rewriter and the preprocessor callbacks
/// before clang reads the main file, so that the callbacks see every
/// directive.
class OptimizerFrontendAction : public clang::ASTFrontendAction {
public:
  OptimizerFrontendAction(std::string *resultText,
                          const std::set<std::string> *keepMacros,
                          const InsertedRanges *inserted,
                          const ReadyPreamble *preamble = nullptr,
                          bool *unsound = nullptr)
      : resultText(resultText), keepMacros(keepMacros), inserted(inserted),
        preamble(preamble), unsound(unsound) {}

  std::unique_ptr<clang::ASTConsumer>
  CreateASTConsumer(clang::CompilerInstance &compiler,
                    llvm::StringRef) override {
    if (!compiler.hasSourceManager())
      throw "No source manager";
    auto rewriter = std::make_unique<RangeRewriter>(compiler.getSourceManager(),
                                                    compiler.getLangOpts());
    auto inactiveBlocks = std::make_unique<RemoveInactivePreprocessorBlocks>(
        compiler.getPreprocessor(), *rewriter, *keepMacros);
    auto consumer = std::make_unique<OptimizerConsumer>(
        compiler, std::move(rewriter), inactiveBlocks.get(), inserted,
        resultText, preamble, &lateIncludes, unsound);
    compiler.getPreprocessor().addPPCallbacks(std::move(inactiveBlocks));
    if (preamble != nullptr && !preamble->lateHeaders.empty())
      compiler.getPreprocessor().addPPCallbacks(
          std::make_unique<LateHeaderIncludeWatcher>(
              compiler.getSourceManager(), preamble->lateHeaders,
              lateIncludes));
    return consumer;
  }

private:
  std::string *resultText;
  const std::set<std::string> *keepMacros;
  const InsertedRanges *inserted;
  const ReadyPreamble *preamble;
  bool *unsound;
  LateHeaderIncludes lateIncludes;
};

/// One clang run over the inlined program.
class OptimizerStage {
public:
  OptimizerStage(std::vector<std::string> clangOptions,
                 const std::vector<std::string> &macroNames)
      : clangOptions(std::move(clangOptions)),
        keepMacros(macroNames.begin(), macroNames.end()) {}

  std::string run(const std::string &path,
                  const InsertedRanges &inserted) const {
    std::string resultText;
    if (!runClang(clangOptions, path,
                  std::make_unique<OptimizerFrontendAction>(
                      &resultText, &keepMacros, &inserted)))
      throw std::runtime_error("Compilation error");
    return resultText;
  }

  // The messages wait for the end of the parse: they go out only when its
  // result is taken.
  PrecompiledParse runPrecompiled(const std::string &path,
                                  const InsertedRanges &inserted,
                                  const ReadyPreamble &preamble,
                                  std::string &resultText) const {
    std::string messages;
    llvm::raw_string_ostream messageStream(messages);
    ClangRunSetup setup;
    setup.extraArguments = {"-include-pch", preamble.path, "-Xclang",
                            "-fno-validate-pch"};
    setup.memoryFiles[preamble.path] = preamble.pch;
    setup.memoryFiles[preamble.sourcePath] = preamble.sourceText;
    setup.diagnostics = &messageStream;
    setup.countInStream = true;
    bool unsound = false;
    const bool succeeded =
        runClang(clangOptions, path,
                 std::make_unique<OptimizerFrontendAction>(
                     &resultText, &keepMacros, &inserted, &preamble, &unsound),
                 setup);
    if (unsound)
      return PrecompiledParse::NotAsWithout;
    if (!succeeded)
      return PrecompiledParse::Failed;
    llvm::errs() << messageStream.str();
    return PrecompiledParse::Done;
  }

private:
  std::vector<std::string> clangOptions;
  std::set<std::string> keepMacros;
};

std::string optimizeInlinedFile(const std::string &inlinedPath,
                                const std::vector<std::string> &clangOptions,
                                const std::vector<std::string> &keepMacros,
                                const InsertedRanges &inserted,
                                const ReadyPreamble *preamble) {
  const OptimizerStage stage(clangOptions, keepMacros);
  std::string result;
  if (preamble != nullptr &&
      stage.runPrecompiled(inlinedPath, inserted, *preamble, result) ==
          PrecompiledParse::Done)
    return result;
  return stage.run(inlinedPath, inserted);
}

PrecompiledParse
optimizeWithPreamble(const std::string &inlinedPath,
                     const std::vector<std::string> &clangOptions,
                     const std::vector<std::string> &keepMacros,
                     const InsertedRanges &inserted,
                     const ReadyPreamble &preamble, std::string &result) {
  return OptimizerStage(clangOptions, keepMacros)
      .runPrecompiled(inlinedPath, inserted, preamble, result);
}

} // namespace velmo::internal
