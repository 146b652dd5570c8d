// Shared source-location helpers of the builder's clang runs: the declaration
// key, an order of locations, the fixed compilation database, the mapping of
// declaration ranges out of macro expansions and a one-token look-ahead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclBase.h"
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Basic/TokenKinds.h"
#include "clang/Tooling/CompilationDatabase.h"

namespace velmo::internal {

/// The location stored in a declaration (low 32 bits, raw encoding) and its
/// kind (high 32 bits).
using DeclKey = std::uint64_t;

DeclKey getDeclKey(const clang::Decl *decl);

/// Orders locations as they appear in the translation unit.
class SourceLocationComparator {
public:
  explicit SourceLocationComparator(const clang::SourceManager &sourceManager)
      : sourceManager(&sourceManager) {}

  bool operator()(clang::SourceLocation a, clang::SourceLocation b) const {
    return sourceManager->isBeforeInTranslationUnit(a, b);
  }

private:
  const clang::SourceManager *sourceManager;
};

/// A database giving every file the command line "options", run in ".".
/// Empty when clang cannot make one.
std::unique_ptr<clang::tooling::FixedCompilationDatabase>
createCompilationDatabase(const std::vector<std::string> &options);

/// The begin of the declaration's range, moved out of macro expansions.
clang::SourceLocation getExpansionStart(const clang::SourceManager &sourceManager,
                                        const clang::Decl *decl);

/// The end of the declaration's range, moved out of macro expansions.
clang::SourceLocation getExpansionEnd(const clang::SourceManager &sourceManager,
                                      const clang::Decl *decl);

/// The location of the token that follows the token at `location` when it
/// has kind `kind` (read raw: comments skipped, keywords as raw identifiers);
/// an invalid location otherwise.
clang::SourceLocation findTokenAfterLocation(clang::SourceLocation location,
                                             const clang::ASTContext &context,
                                             clang::tok::TokenKind kind);

clang::SourceLocation findSemiAfterLocation(clang::SourceLocation location,
                                            const clang::ASTContext &context);

} // namespace velmo::internal
