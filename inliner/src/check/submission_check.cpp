#include "check/submission_check.h"

#include <memory>
#include <utility>

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/ASTContext.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/raw_ostream.h"

#include "preamble/late_header_check.h"
#include "preamble/preamble_plan.h"
#include "preamble/precompiled_headers.h"
#include "support/clang_run.h"

namespace velmo::internal {
namespace {

/// The headers that come precompiled for the check and which of them the
/// file includes after code of its own.
struct CheckPreamble {
  const ReadyPreamble &ready;
  std::vector<std::string> lateHeaders;
};

/// After the parse, tells whether the late headers were out of sight.
class CheckConsumer : public clang::ASTConsumer {
public:
  CheckConsumer(const clang::SourceManager &sourceManager,
                const CheckPreamble *preamble,
                const LateHeaderIncludes &includes, bool &unsound)
      : sourceManager(sourceManager), preamble(preamble), includes(includes),
        unsound(unsound) {}

  void HandleTranslationUnit(clang::ASTContext &context) override {
    if (preamble != nullptr &&
        !lateHeadersWereOutOfSight(preamble->lateHeaders,
                                   preamble->ready.spelledNames, includes,
                                   declsOfThisParse(context), sourceManager))
      unsound = true;
  }

private:
  const clang::SourceManager &sourceManager;
  const CheckPreamble *preamble;
  const LateHeaderIncludes &includes;
  bool &unsound;
};

class CheckAction : public clang::ASTFrontendAction {
public:
  CheckAction(const CheckPreamble *preamble, bool &unsound)
      : preamble(preamble), unsound(unsound) {}

  std::unique_ptr<clang::ASTConsumer>
  CreateASTConsumer(clang::CompilerInstance &compiler,
                    llvm::StringRef) override {
    if (preamble != nullptr && !preamble->lateHeaders.empty())
      compiler.getPreprocessor().addPPCallbacks(
          std::make_unique<LateHeaderIncludeWatcher>(
              compiler.getSourceManager(), preamble->lateHeaders, includes));
    return std::make_unique<CheckConsumer>(compiler.getSourceManager(),
                                           preamble, includes, unsound);
  }

private:
  const CheckPreamble *preamble;
  bool &unsound;
  LateHeaderIncludes includes;
};

struct CheckParse {
  bool compiled = false;
  /// With precompiled headers: the result could differ from the plain one.
  bool unsound = false;
  std::string firstError;
};

CheckParse parseOnce(const std::string &path,
                     const std::vector<std::string> &clangOptions,
                     const CheckPreamble *preamble) {
  CheckParse parse;
  llvm::raw_string_ostream errors(parse.firstError);
  ClangRunSetup setup;
  // The optimizer's parse printed the program's warnings already; here
  // they would only cost time.
  setup.extraArguments = {"-w"};
  if (preamble != nullptr) {
    const ReadyPreamble &ready = preamble->ready;
    setup.extraArguments.insert(
        setup.extraArguments.end(),
        {"-include-pch", ready.path, "-Xclang", "-fno-validate-pch"});
    setup.memoryFiles[ready.path] = ready.pch;
    setup.memoryFiles[ready.sourcePath] = ready.sourceText;
  }
  setup.diagnostics = &errors;
  setup.firstErrorOnly = true;
  parse.compiled =
      runClang(clangOptions, path,
               std::make_unique<CheckAction>(preamble, parse.unsound), setup);
  errors.flush();
  return parse;
}

/// The optimizer's headers with the file's own late headers, when they
/// apply to the file's plan or to its part before the first code: the
/// same decision that let the optimizer's parse use them.
std::optional<CheckPreamble>
applicablePreamble(const std::string &path,
                   const std::vector<std::string> &clangOptions,
                   const ReadyPreamble *preamble) {
  if (preamble == nullptr)
    return std::nullopt;
  const PreamblePlan plan = planPreamble(clangOptions, path);
  if (preamble->appliesTo(plan))
    return CheckPreamble{*preamble, plan.lateHeaders};
  if (!plan.lateHeaders.empty() && preamble->appliesTo(plan.early()))
    return CheckPreamble{*preamble, {}};
  return std::nullopt;
}

} // namespace

std::optional<std::string>
findSubmissionError(const std::string &path,
                    const std::vector<std::string> &clangOptions,
                    const ReadyPreamble *preamble) {
  if (const std::optional<CheckPreamble> precompiled =
          applicablePreamble(path, clangOptions, preamble)) {
    const CheckParse parse = parseOnce(path, clangOptions, &*precompiled);
    if (parse.compiled && !parse.unsound)
      return std::nullopt;
  }
  CheckParse parse = parseOnce(path, clangOptions, nullptr);
  if (parse.compiled)
    return std::nullopt;
  if (parse.firstError.empty())
    parse.firstError = "error: clang failed without a message\n";
  return std::move(parse.firstError);
}

} // namespace velmo::internal
