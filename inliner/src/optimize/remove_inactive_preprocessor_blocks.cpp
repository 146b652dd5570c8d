/*
 * Listens to the preprocessor during the parse, records the conditional blocks and macro
 * definitions of the main file, and later marks the ones that can go. Open blocks form a stack;
 * each `#endif` pops one and either keeps it whole or plans the removal of its directives and the
 * branches not taken. Definitions get a record that gathers their expansions, their `#undef` and
 * reasons to stay. Nothing is marked until apply runs, which needs the other passes' marks to tell
 * whether a macro's uses are gone.
 */
#include "optimize/remove_inactive_preprocessor_blocks.h"

#include <map>
#include <optional>
#include <vector>

#include "clang/Basic/IdentifierTable.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/Token.h"

#include "support/kept_conditions.h"
#include "support/source_location.h"

namespace velmo::internal {
namespace {

/// One conditional block of the main file, from its opening directive to
/// its `#endif`.
struct ConditionalBlock {
  // The opening directive is at index 0, later branches follow in source order, and Endif appends
  // the `#endif`. The text of branch i therefore lies between entries i and i + 1.
  std::vector<clang::SourceLocation> directiveLocations;
  // Index into directiveLocations of the branch the preprocessor compiled, or -1 when it skipped
  // them all.
  int takenBranch = -1;
  // Set as soon as one of the block's conditions must be kept and not reset afterwards, so a
  // single `#elif` can hold the whole block.
  bool keep = false;
  /// Macros of the main file that the block's conditions test.
  std::vector<std::size_t> testedMacros;
};

/// One `#define` of the main file.
struct MacroRecord {
  std::string name;
  // Starts at column 1 of the line, so it takes in the `#define` ahead of the name.
  clang::SourceRange definitionRange;
  /// The definition's replacement list; owned by the preprocessor.
  const clang::MacroInfo *info = nullptr;
  // Where the macro was used, as file locations. An empty list means that no use holds the
  // definition.
  std::vector<clang::SourceRange> expansions;
  // Stays invalid unless an `#undef` ended this definition.
  clang::SourceLocation undefLocation;
  // When set, the definition stays whether or not its expansions are removed.
  bool keep = false;
};

} // namespace

struct RemoveInactivePreprocessorBlocks::State {
  State(clang::Preprocessor &preprocessor, RangeRewriter &rangeRewriter,
        const std::set<std::string> &keepMacros)
      : sourceManager(preprocessor.getSourceManager()),
        rangeRewriter(rangeRewriter), conditions(preprocessor, keepMacros) {}

  // A location produced by a macro counts where the macro was invoked, so a main-file macro
  // expanded in a header is outside the main file.
  bool isInMainFile(clang::SourceLocation location) const {
    return location.isValid() &&
           sourceManager.getFileID(sourceManager.getExpansionLoc(location)) ==
               sourceManager.getMainFileID();
  }

  // A directive's location need not be the start of its line; going back to column 1 includes the
  // `#` and any indentation in the removal.
  clang::SourceLocation lineStart(clang::SourceLocation location) const {
    const auto [file, offset] = sourceManager.getDecomposedLoc(location);
    const unsigned line = sourceManager.getLineNumber(file, offset);
    return sourceManager.translateLineCol(file, line, 1);
  }

  clang::SourceLocation directiveEnd(clang::SourceLocation location) const {
    return getDirectiveEnd(sourceManager, location);
  }

  std::string tokenText(const clang::Token &token) const {
    const clang::IdentifierInfo *identifier = token.getIdentifierInfo();
    if (identifier != nullptr)
      return identifier->getName().str();
    // A token without identifier information is read from the source buffer; an unreadable buffer
    // gives an empty string.
    bool invalid = false;
    const char *data =
        sourceManager.getCharacterData(token.getLocation(), &invalid);
    return invalid ? std::string() : std::string(data, token.getLength());
  }

  /// The record of the main-file `#define` that a definition comes from.
  MacroRecord *recordOf(const clang::MacroDefinition &definition) {
    const clang::MacroDirective *directive = definition.getLocalDirective();
    if (directive == nullptr)
      return nullptr;
    auto found = liveMacros.find(directive);
    // The pointer leads into a vector, so it must not be held across the next `#define`, whose
    // record may move the others.
    return found == liveMacros.end() ? nullptr : &records[found->second];
  }

  /// A test of a main-file macro counts where the preprocessor will make it
  /// again: in a header that stays an #include, or in a block kept whole.
  /// Tests in the main file wait for their block's `#endif`.
  void noteTest(const clang::MacroDefinition &definition,
                clang::SourceLocation location, ConditionalBlock *block) {
    const clang::MacroDirective *directive = definition.getLocalDirective();
    if (directive == nullptr)
      return;
    auto found = liveMacros.find(directive);
    if (found == liveMacros.end())
      return;
    // Three cases: a test outside the main file keeps the macro at once, a test with a known block
    // is filed there, and any other waits in pendingTests until its `#if` or `#elif` is reported.
    if (!isInMainFile(location))
      records[found->second].keep = true;
    else if (block != nullptr)
      block->testedMacros.push_back(found->second);
    else
      pendingTests.push_back(found->second);
  }

  void openBlock(clang::SourceLocation location) {
    ConditionalBlock block;
    block.directiveLocations.push_back(location);
    conditions.openBlock();
    // The preprocessor evaluates a condition before it reports the `#if`, so the tests waiting
    // here are the ones that this condition made.
    block.testedMacros = std::move(pendingTests);
    pendingTests.clear();
    openBlocks.push_back(std::move(block));
  }

  void addBranch(clang::SourceLocation location, bool taken) {
    ConditionalBlock &block = openBlocks.back();
    // The size before the push is the index this directive is about to get, and the first taken
    // branch wins. For `#if 0`, `#elif 1`, `#else`, the `#elif` sets 1 and the `#else` leaves it
    // alone, although Else passes true.
    if (taken && block.takenBranch < 0)
      block.takenBranch = static_cast<int>(block.directiveLocations.size());
    block.directiveLocations.push_back(location);
    for (std::size_t tested : pendingTests)
      block.testedMacros.push_back(tested);
    pendingTests.clear();
  }

  enum class Branch { Opening, Later };

  /// One branch of an #ifdef/#ifndef/#elifdef/#elifndef block: `taken` is the
  /// preprocessor's own answer, which also knows the names that no #define
  /// line introduced, such as __FILE__.
  void noteMacroBranch(Branch branch, clang::SourceLocation location,
                       const clang::MacroDefinition &definition, bool taken) {
    // Blocks of other files are not tracked; their tests matter only because they can make a
    // main-file macro stay.
    if (!isInMainFile(location)) {
      noteTest(definition, location, nullptr);
      return;
    }
    if (branch == Branch::Opening) {
      openBlock(location);
      if (taken)
        openBlocks.back().takenBranch = 0;
    } else {
      addBranch(location, taken);
    }
    // Fetched after openBlock, because its push may move the vector's elements.
    ConditionalBlock &block = openBlocks.back();
    if (conditions.isKept(location))
      block.keep = true;
    noteTest(definition, location, &block);
  }

  /// An #elifdef/#elifndef that the preprocessor did not evaluate, because an
  /// earlier branch was taken.
  void noteSkippedMacroBranch(clang::SourceLocation location) {
    if (!isInMainFile(location))
      return;
    // The branch is recorded although it was not evaluated: without it, the entry after the taken
    // branch would be the wrong directive and Endif would cut at the wrong place.
    addBranch(location, false);
    if (conditions.isKept(location))
      openBlocks.back().keep = true;
  }

  clang::SourceManager &sourceManager;
  RangeRewriter &rangeRewriter;
  KeptConditions conditions;
  // A stack with the innermost block last; openBlock pushes and Endif pops.
  std::vector<ConditionalBlock> openBlocks;
  // One record per `#define`, in source order. Records are not erased during the parse, so the
  // indices held by liveMacros, pendingTests and testedMacros stay valid.
  std::vector<MacroRecord> records;
  // Leads from a definition to its record until an `#undef` ends it. Keyed by directive and not by
  // name, so two definitions of one name keep separate uses.
  std::map<const clang::MacroDirective *, std::size_t> liveMacros;
  // Indices of macros tested by a condition whose block or branch has not been reported yet.
  std::vector<std::size_t> pendingTests;
  // Filled at each `#endif` that drops its block, but handed to the rewriter only by apply.
  std::vector<clang::SourceRange> blockRemovals;
  // Added when a block closes, so an inner block comes before the one around it.
  std::vector<clang::SourceRange> keptBlocks;
  std::vector<clang::SourceRange> skippedRanges;
  /// The last `#include` of the main file that the parse ran.
  clang::SourceLocation lastInclusion;
};

RemoveInactivePreprocessorBlocks::RemoveInactivePreprocessorBlocks(
    clang::Preprocessor &preprocessor, RangeRewriter &rangeRewriter,
    const std::set<std::string> &keepMacros)
    : state(std::make_unique<State>(preprocessor, rangeRewriter, keepMacros)) {}

RemoveInactivePreprocessorBlocks::~RemoveInactivePreprocessorBlocks() = default;

const std::vector<clang::SourceRange> &
RemoveInactivePreprocessorBlocks::skippedRanges() const {
  return state->skippedRanges;
}

std::vector<MacroBody> RemoveInactivePreprocessorBlocks::macroBodies() const {
  // One entry per `#define`, so a name that was defined twice appears twice.
  std::vector<MacroBody> bodies;
  bodies.reserve(state->records.size());
  for (const MacroRecord &record : state->records)
    bodies.push_back({record.name, record.info});
  return bodies;
}

const std::vector<clang::SourceRange> &
RemoveInactivePreprocessorBlocks::keptBlocks() const {
  return state->keptBlocks;
}

void RemoveInactivePreprocessorBlocks::MacroExpands(
    const clang::Token &, const clang::MacroDefinition &definition,
    clang::SourceRange range, const clang::MacroArgs *) {
  MacroRecord *record = state->recordOf(definition);
  if (record == nullptr)
    return;
  // A use in another macro's argument or body has macro locations, which the rewriter does not
  // match. Its outermost invocation in the file stands for it, so the use goes when that
  // invocation goes.
  const clang::CharSourceRange expansion =
      state->sourceManager.getExpansionRange(range);
  record->expansions.emplace_back(expansion.getBegin(), expansion.getEnd());
}

void RemoveInactivePreprocessorBlocks::MacroDefined(
    const clang::Token &macroNameToken,
    const clang::MacroDirective *directive) {
  const clang::SourceLocation location = directive->getLocation();
  // Predefined macros, command-line macros and those of headers get no record, and the lookups in
  // liveMacros then ignore them.
  if (location.isInvalid() || location.isMacroID() ||
      state->sourceManager.getFileID(location) !=
          state->sourceManager.getMainFileID())
    return;
  MacroRecord record;
  record.name = state->tokenText(macroNameToken);
  // Asked before this definition is noted as a change, so the answer rests on what came earlier.
  // The apply step asks again once the whole file has been read.
  record.keep = state->conditions.isKeepMacro(record.name) ||
                state->conditions.isChangedForJudge(record.name);
  state->conditions.noteMacroChange(record.name);
  const clang::MacroInfo *info = directive->getMacroInfo();
  const clang::SourceLocation end = info != nullptr
                                        ? info->getDefinitionEndLoc()
                                        : state->directiveEnd(location);
  record.definitionRange = clang::SourceRange(state->lineStart(location), end);
  record.info = info;
  // The index is taken before the push. A redefinition arrives as another directive and gets its
  // own record, while the earlier one keeps the uses seen so far.
  state->liveMacros[directive] = state->records.size();
  state->records.push_back(std::move(record));
}

void RemoveInactivePreprocessorBlocks::MacroUndefined(
    const clang::Token &macroNameToken,
    const clang::MacroDefinition &definition, const clang::MacroDirective *) {
  // Noted even if the name has no record, for example when a header defined the macro that the
  // main file undefines.
  if (state->isInMainFile(macroNameToken.getLocation()))
    state->conditions.noteMacroChange(state->tokenText(macroNameToken));
  const clang::MacroDirective *directive = definition.getLocalDirective();
  if (directive == nullptr)
    return;
  auto found = state->liveMacros.find(directive);
  if (found == state->liveMacros.end())
    return;
  state->records[found->second].undefLocation = macroNameToken.getLocation();
  // The record stays in the list; only the lookup ends, so later uses of the name are not credited
  // to this definition.
  state->liveMacros.erase(found);
}

void RemoveInactivePreprocessorBlocks::Defined(
    const clang::Token &macroNameToken,
    const clang::MacroDefinition &definition, clang::SourceRange) {
  // No block is passed, because the condition is still being evaluated and its `#if` or `#elif`
  // has not been reported.
  state->noteTest(definition, macroNameToken.getLocation(), nullptr);
}

void RemoveInactivePreprocessorBlocks::PragmaDirective(
    clang::SourceLocation location, clang::PragmaIntroducerKind) {
  if (state->isInMainFile(location))
    state->conditions.notePragma(location);
}

void RemoveInactivePreprocessorBlocks::InclusionDirective(
    clang::SourceLocation hashLocation, const clang::Token &, llvm::StringRef,
    bool, clang::CharSourceRange, clang::OptionalFileEntryRef, llvm::StringRef,
    llvm::StringRef, const clang::Module *, clang::SrcMgr::CharacteristicKind) {
  // Each main-file `#include` overwrites the one before, so after the parse this is the last.
  // Those inside headers do not count.
  if (hashLocation.isFileID() && state->isInMainFile(hashLocation))
    state->lastInclusion = hashLocation;
}

void RemoveInactivePreprocessorBlocks::HasInclude(
    clang::SourceLocation location, llvm::StringRef, bool,
    clang::OptionalFileEntryRef file,
    clang::SrcMgr::CharacteristicKind fileType) {
  // A `__has_include` that found nothing, or found a system header, is not noted.
  if (file && fileType == clang::SrcMgr::C_User)
    state->conditions.noteUserHasInclude(location);
}

void RemoveInactivePreprocessorBlocks::SourceRangeSkipped(
    clang::SourceRange range, clang::SourceLocation) {
  if (state->isInMainFile(range.getBegin()) && range.getBegin().isFileID() &&
      range.getEnd().isFileID())
    state->skippedRanges.push_back(range);
}

void RemoveInactivePreprocessorBlocks::If(clang::SourceLocation location,
                                          clang::SourceRange,
                                          ConditionValueKind conditionValue) {
  if (!state->isInMainFile(location)) {
    // Leftover tests are dropped, so that they cannot attach to the next block of the main file.
    state->pendingTests.clear();
    return;
  }
  state->openBlock(location);
  ConditionalBlock &block = state->openBlocks.back();
  // False and not evaluated both leave takenBranch at -1, for a later branch to set.
  if (conditionValue == CVK_True)
    block.takenBranch = 0;
  if (state->conditions.isKept(location))
    block.keep = true;
}

void RemoveInactivePreprocessorBlocks::Elif(clang::SourceLocation location,
                                            clang::SourceRange,
                                            ConditionValueKind conditionValue,
                                            clang::SourceLocation) {
  if (!state->isInMainFile(location)) {
    state->pendingTests.clear();
    return;
  }
  // Also hands the tests made by this condition to the block. An `#elif` after a taken branch
  // arrives as not evaluated and so counts as not taken.
  state->addBranch(location, conditionValue == CVK_True);
  if (state->conditions.isKept(location))
    state->openBlocks.back().keep = true;
}

void RemoveInactivePreprocessorBlocks::Ifdef(
    clang::SourceLocation location, const clang::Token &,
    const clang::MacroDefinition &definition) {
  state->noteMacroBranch(State::Branch::Opening, location, definition,
                         static_cast<bool>(definition));
}

void RemoveInactivePreprocessorBlocks::Ifndef(
    clang::SourceLocation location, const clang::Token &,
    const clang::MacroDefinition &definition) {
  state->noteMacroBranch(State::Branch::Opening, location, definition,
                         !definition);
}

void RemoveInactivePreprocessorBlocks::Elifdef(
    clang::SourceLocation location, const clang::Token &,
    const clang::MacroDefinition &definition) {
  state->noteMacroBranch(State::Branch::Later, location, definition,
                         static_cast<bool>(definition));
}

void RemoveInactivePreprocessorBlocks::Elifdef(clang::SourceLocation location,
                                               clang::SourceRange,
                                               clang::SourceLocation) {
  state->noteSkippedMacroBranch(location);
}

void RemoveInactivePreprocessorBlocks::Elifndef(
    clang::SourceLocation location, const clang::Token &,
    const clang::MacroDefinition &definition) {
  state->noteMacroBranch(State::Branch::Later, location, definition,
                         !definition);
}

void RemoveInactivePreprocessorBlocks::Elifndef(clang::SourceLocation location,
                                                clang::SourceRange,
                                                clang::SourceLocation) {
  state->noteSkippedMacroBranch(location);
}

void RemoveInactivePreprocessorBlocks::Else(clang::SourceLocation location,
                                            clang::SourceLocation) {
  if (!state->isInMainFile(location))
    return;
  // An `#else` has no condition of its own. Passing true selects it just when no earlier branch
  // was taken.
  state->addBranch(location, true);
}

void RemoveInactivePreprocessorBlocks::Endif(clang::SourceLocation location,
                                             clang::SourceLocation) {
  if (!state->isInMainFile(location) || state->openBlocks.empty())
    return;
  ConditionalBlock block = std::move(state->openBlocks.back());
  state->openBlocks.pop_back();
  // Appended before anything is computed, so that the entry after the taken branch exists even if
  // that branch is the last one.
  block.directiveLocations.push_back(location);
  // Pairs with the openBlock call made for the opening directive, and is needed for kept and
  // dropped blocks alike.
  state->conditions.closeBlock(block.directiveLocations.front(), location,
                               block.keep);

  if (block.keep) {
    // The judge evaluates these conditions again and compiles the branch
    // that was skipped here.
    for (std::size_t tested : block.testedMacros)
      state->records[tested].keep = true;
    state->keptBlocks.emplace_back(block.directiveLocations.front(),
                                   block.directiveLocations.back());
    return;
  }
  const std::vector<clang::SourceLocation> &directives =
      block.directiveLocations;
  const clang::SourceLocation first = state->lineStart(directives.front());
  const clang::SourceLocation last = state->directiveEnd(directives.back());
  // No branch was compiled, so the block goes as a whole, from its first directive to the
  // `#endif`.
  if (block.takenBranch < 0) {
    state->blockRemovals.emplace_back(first, last);
    return;
  }
  const auto taken = static_cast<std::size_t>(block.takenBranch);
  state->blockRemovals.emplace_back(first,
                                    state->directiveEnd(directives[taken]));
  state->blockRemovals.emplace_back(state->lineStart(directives[taken + 1]),
                                    last);
}

// Reads the marks of the other passes through isRangeRemoved, so it has to run after the unused
// declarations are marked; earlier, their macro uses would still look alive.
void RemoveInactivePreprocessorBlocks::apply(
    const std::set<std::string> &namesInKeptBranches) {
  RangeRewriter &rewriter = state->rangeRewriter;
  for (const MacroRecord &record : state->records) {
    if (record.keep || namesInKeptBranches.count(record.name) != 0 ||
        state->conditions.isChangedForJudge(record.name))
      continue;
    // Another implementation's headers may read it where these do not.
    if (isImplementationMacroName(record.name) &&
        state->lastInclusion.isValid() &&
        state->sourceManager.isBeforeInTranslationUnit(
            record.definitionRange.getBegin(), state->lastInclusion))
      continue;
    // One expansion outside the marked text is enough to keep the definition. A macro that was
    // never expanded passes with an empty list and is removed.
    bool allRemoved = true;
    for (const clang::SourceRange &expansion : record.expansions) {
      if (!rewriter.isRangeRemoved(expansion)) {
        allRemoved = false;
        break;
      }
    }
    if (!allRemoved)
      continue;
    rewriter.removeRange(record.definitionRange);
    // The `#undef` goes together with the definition it ended.
    if (record.undefLocation.isValid())
      rewriter.removeRange(state->lineStart(record.undefLocation),
                           state->directiveEnd(record.undefLocation));
  }
  for (const clang::SourceRange &range : state->blockRemovals)
    rewriter.removeRange(range);
}

} // namespace velmo::internal
