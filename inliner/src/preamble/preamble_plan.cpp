#include "preamble/preamble_plan.h"

#include <algorithm>
#include <utility>

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendActions.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/raw_ostream.h"

#include "support/clang_run.h"
#include "support/source_location.h"

namespace velmo::internal {
namespace {

/// Pragmas that clang does not act on: GCC's optimisation settings. Any
/// other pragma may change how the headers after it parse.
bool isInertPragma(llvm::StringRef text) {
  text = text.ltrim();
  if (!text.consume_front("pragma"))
    return false;
  text = text.ltrim();
  if (text.consume_front("once"))
    return text.ltrim().empty() || text.ltrim().startswith("//");
  if (!text.consume_front("GCC"))
    return false;
  text = text.ltrim();
  return text.startswith("optimize") || text.startswith("target");
}

bool isIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char c) {
  return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

/// The identifiers of a directive's text; numbers (201703L) are skipped
/// whole, and words inside literals count too, which only ever adds names.
std::vector<llvm::StringRef> identifiersOf(llvm::StringRef text) {
  std::vector<llvm::StringRef> names;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      while (i < text.size() &&
             (isIdentifierPart(text[i]) || text[i] == '.' || text[i] == '\''))
        ++i;
    } else if (isIdentifierStart(c)) {
      const std::size_t begin = i;
      while (i < text.size() && isIdentifierPart(text[i]))
        ++i;
      names.push_back(text.slice(begin, i));
    } else {
      ++i;
    }
  }
  return names;
}

} // namespace

std::string PreamblePlan::text() const {
  std::string text;
  for (const std::string &header : headers)
    text += "#include <" + header + ">\n";
  return text;
}

PreamblePlan PreamblePlan::early() const {
  PreamblePlan plan;
  plan.headers.assign(headers.begin(),
                      headers.begin() + static_cast<std::ptrdiff_t>(std::min(
                                            earlyHeaderCount, headers.size())));
  plan.definedNames = earlyDefinedNames;
  plan.testedNames = earlyTestedNames;
  plan.earlyHeaderCount = plan.headers.size();
  plan.earlyDefinedNames = earlyDefinedNames;
  plan.earlyTestedNames = earlyTestedNames;
  return plan;
}

PreamblePlanner::PreamblePlanner(clang::Preprocessor &preprocessor,
                                 PreamblePlan &plan)
    : preprocessor(preprocessor), plan(plan) {}

void PreamblePlanner::watch(clang::Preprocessor &preprocessor,
                            PreamblePlan &plan) {
  auto planner = std::make_unique<PreamblePlanner>(preprocessor, plan);
  PreamblePlanner *watcher = planner.get();
  preprocessor.addPPCallbacks(std::move(planner));
  // The preprocessor owns the planner, so it outlives the watcher.
  preprocessor.setTokenWatcher(
      [watcher](const clang::Token &token) { watcher->noteToken(token); });
}

bool PreamblePlanner::isProgramLocation(clang::SourceLocation location) const {
  if (ended || location.isInvalid())
    return false;
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  location = sources.getExpansionLoc(location);
  // Predefined and command-line macros, which are the same in every run,
  // live in buffers without a file.
  return !sources.isInSystemHeader(location) &&
         sources.getFileEntryRefForID(sources.getFileID(location)).has_value();
}

void PreamblePlanner::noteToken(const clang::Token &token) {
  if (ended || token.is(clang::tok::eof))
    return;
  // Tokens come in long runs from one file, most of them system headers.
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  const clang::FileID file =
      sources.getFileID(sources.getExpansionLoc(token.getLocation()));
  if (file != lastTokenFile) {
    lastTokenFile = file;
    lastTokenFileIsProgram = isProgramLocation(token.getLocation());
  }
  if (!lastTokenFileIsProgram)
    return;
  afterCode = true;
  // A word of the program's that is no macro here would be one if a header
  // read later made it one and came precompiled.
  if (const clang::IdentifierInfo *name = token.getIdentifierInfo();
      name != nullptr && token.is(clang::tok::identifier))
    tested.insert(name->getName().str());
  // A using-directive or a block of namespace std at file scope changes
  // what the headers read after it find: none of those comes precompiled.
  if (token.is(clang::tok::l_brace))
    ++braceDepth;
  else if (token.is(clang::tok::r_brace) && braceDepth > 0)
    --braceDepth;
  else if (braceDepth == 0 && ((token.is(clang::tok::kw_namespace) &&
                                previousCodeToken == clang::tok::kw_using) ||
                               (previousCodeToken == clang::tok::kw_namespace &&
                                token.is(clang::tok::identifier) &&
                                token.getIdentifierInfo()->getName() == "std")))
    lateHeadersClosed = true;
  previousCodeToken = token.getKind();
}

void PreamblePlanner::test(clang::SourceLocation location,
                           const clang::Token &name,
                           const clang::MacroDefinition &definition) {
  // A macro already defined here is defined in a parse after precompiled
  // headers too; one that is not may be defined by then.
  if (definition || !isProgramLocation(location))
    return;
  if (const clang::IdentifierInfo *identifier = name.getIdentifierInfo())
    tested.insert(identifier->getName().str());
}

void PreamblePlanner::testCondition(clang::SourceLocation location,
                                    clang::SourceRange conditionRange) {
  if (!isProgramLocation(location))
    return;
  // A name that is no macro yet counts as 0 here, and a header could make
  // it one: every identifier of the condition that is no macro counts.
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  std::optional<llvm::StringRef> text =
      getConditionText(sources, conditionRange);
  if (!text)
    text = getFileText(sources, location, getDirectiveEnd(sources, location));
  if (!text) {
    ended = true;
    return;
  }
  const clang::IdentifierTable &identifiers = preprocessor.getIdentifierTable();
  for (llvm::StringRef name : identifiersOf(*text)) {
    const auto known = identifiers.find(name);
    if (known == identifiers.end() || !known->getValue()->hasMacroDefinition())
      tested.insert(name.str());
  }
}

void PreamblePlanner::InclusionDirective(
    clang::SourceLocation hashLocation, const clang::Token &,
    llvm::StringRef fileName, bool isAngled, clang::CharSourceRange,
    clang::OptionalFileEntryRef file, llvm::StringRef, llvm::StringRef,
    const clang::Module *, clang::SrcMgr::CharacteristicKind fileType) {
  if (!isProgramLocation(hashLocation) || !file)
    return;
  if (!clang::SrcMgr::isSystem(fileType))
    return;
  // A quoted name is looked up from the including file's folder first, so
  // the same line elsewhere could find another header.
  if (!isAngled) {
    ended = true;
    return;
  }
  if (afterCode) {
    pendingLateHeader = fileName.str();
    pendingLateFile = &file->getFileEntry();
    return;
  }
  bool seen = false;
  for (const std::string &header : plan.headers)
    seen = seen || header == fileName;
  if (!seen)
    plan.headers.push_back(fileName.str());
  plan.definedNames = defined;
  plan.testedNames = tested;
  plan.earlyHeaderCount = plan.headers.size();
  plan.earlyDefinedNames = defined;
  plan.earlyTestedNames = tested;
}

void PreamblePlanner::FileSkipped(const clang::FileEntryRef &,
                                  const clang::Token &,
                                  clang::SrcMgr::CharacteristicKind) {
  pendingLateHeader.reset();
}

void PreamblePlanner::FileChanged(clang::SourceLocation location,
                                  FileChangeReason reason,
                                  clang::SrcMgr::CharacteristicKind,
                                  clang::FileID) {
  // `#line` renames the file that diagnostics name.
  if (reason == RenameFile && isProgramLocation(location))
    ended = true;
  if (reason != EnterFile || !pendingLateHeader)
    return;
  // A header read for the first time after the program's code: what the
  // headers read before it is in the plan already, and one they skip is.
  const std::string header = std::move(*pendingLateHeader);
  pendingLateHeader.reset();
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  const clang::FileID entered = sources.getFileID(location);
  if (ended || lateHeadersClosed ||
      sources.getFileEntryForID(entered) != pendingLateFile)
    return;
  for (const std::string &known : plan.headers) {
    if (known == header)
      return;
  }
  plan.headers.push_back(header);
  plan.lateHeaders.push_back(header);
  plan.definedNames = defined;
  plan.testedNames = tested;
}

void PreamblePlanner::PragmaDirective(clang::SourceLocation location,
                                      clang::PragmaIntroducerKind introducer) {
  if (!isProgramLocation(location))
    return;
  if (introducer != clang::PIK_HashPragma) {
    ended = true;
    return;
  }
  const clang::SourceManager &sources = preprocessor.getSourceManager();
  const clang::SourceLocation start = sources.getExpansionLoc(location);
  bool invalid = false;
  const llvm::StringRef rest =
      sources.getCharacterData(start, &invalid) + 1; // after '#'
  if (invalid || !isInertPragma(rest.take_until(
                     [](char c) { return c == '\n' || c == '\r'; })))
    ended = true;
}

void PreamblePlanner::MacroDefined(const clang::Token &name,
                                   const clang::MacroDirective *directive) {
  if (directive == nullptr || !isProgramLocation(directive->getLocation()))
    return;
  defined.insert(name.getIdentifierInfo()->getName().str());
}

void PreamblePlanner::MacroUndefined(const clang::Token &name,
                                     const clang::MacroDefinition &,
                                     const clang::MacroDirective *) {
  if (!isProgramLocation(name.getLocation()))
    return;
  defined.insert(name.getIdentifierInfo()->getName().str());
}

void PreamblePlanner::MacroExpands(const clang::Token &name,
                                   const clang::MacroDefinition &,
                                   clang::SourceRange,
                                   const clang::MacroArgs *) {
  // The counter counts the headers' uses too.
  if (name.getIdentifierInfo() != nullptr &&
      name.getIdentifierInfo()->getName() == "__COUNTER__" &&
      isProgramLocation(name.getLocation()))
    tested.insert("__COUNTER__");
}

void PreamblePlanner::Defined(const clang::Token &name,
                              const clang::MacroDefinition &definition,
                              clang::SourceRange range) {
  test(range.getBegin(), name, definition);
}

void PreamblePlanner::If(clang::SourceLocation location,
                         clang::SourceRange conditionRange,
                         ConditionValueKind) {
  testCondition(location, conditionRange);
}

void PreamblePlanner::Elif(clang::SourceLocation location,
                           clang::SourceRange conditionRange,
                           ConditionValueKind, clang::SourceLocation) {
  testCondition(location, conditionRange);
}

void PreamblePlanner::Ifdef(clang::SourceLocation location,
                            const clang::Token &name,
                            const clang::MacroDefinition &definition) {
  test(location, name, definition);
}

void PreamblePlanner::Ifndef(clang::SourceLocation location,
                             const clang::Token &name,
                             const clang::MacroDefinition &definition) {
  test(location, name, definition);
}

void PreamblePlanner::Elifdef(clang::SourceLocation location,
                              const clang::Token &name,
                              const clang::MacroDefinition &definition) {
  test(location, name, definition);
}

void PreamblePlanner::Elifndef(clang::SourceLocation location,
                               const clang::Token &name,
                               const clang::MacroDefinition &definition) {
  test(location, name, definition);
}

namespace {

class PlanningAction : public clang::PreprocessOnlyAction {
public:
  explicit PlanningAction(PreamblePlan &plan) : plan(plan) {}

protected:
  bool BeginSourceFileAction(clang::CompilerInstance &compiler) override {
    PreamblePlanner::watch(compiler.getPreprocessor(), plan);
    return clang::PreprocessOnlyAction::BeginSourceFileAction(compiler);
  }

private:
  PreamblePlan &plan;
};

} // namespace

PreamblePlan planPreamble(const std::vector<std::string> &clangOptions,
                          const std::string &path) {
  PreamblePlan plan;
  ClangRunSetup setup;
  setup.diagnostics = &llvm::nulls();
  setup.countInStream = true;
  if (!runClang(clangOptions, path, std::make_unique<PlanningAction>(plan),
                setup))
    return {};
  return plan;
}

} // namespace velmo::internal
