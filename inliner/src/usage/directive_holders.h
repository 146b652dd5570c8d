// Declarations whose text the remover leaves in place for the directives it
// holds: one that defines or undefines a macro (kept code may expand it, and
// the macros are decided later), and one that holds only some of the
// directives of a block kept for the judge. What stays must still compile, so
// such a declaration is a root of the usage graph: whatever it uses stays too.
#pragma once

#include <vector>

#include "clang/Basic/SourceLocation.h"

#include "usage/optimizer_state.h"

namespace clang {
class ASTContext;
class SourceManager;
} // namespace clang

namespace velmo::internal {

/// Whether the text from begin to end holds a `#define` or `#undef` line.
bool holdsMacroDefinitions(const clang::SourceManager &sourceManager,
                           clang::SourceLocation begin,
                           clang::SourceLocation end);

/// Whether taking the text from begin to end would leave one of the kept
/// blocks' opening directive without its `#endif`, or the other way round.
bool breaksAKeptBlock(const clang::SourceManager &sourceManager,
                      const std::vector<clang::SourceRange> &keptBlocks,
                      clang::SourceLocation begin, clang::SourceLocation end);

/// Adds to the roots every written main-file declaration that the remover
/// would leave in place for its directives. Declarations inside a function
/// stay or go with it and are not looked at.
void keepDirectiveHolders(clang::ASTContext &context,
                          const std::vector<clang::SourceRange> &keptBlocks,
                          OptimizerState &state);

} // namespace velmo::internal
