// Files every written declaration under its location and kind, so
// that a declaration the compiler instantiated from a template can be traced
// back to the text it came from.
#pragma once

#include "clang/AST/RecursiveASTVisitor.h"

#include "usage/optimizer_state.h"

namespace velmo::internal {

/// Walks written code only: no implicit declarations, no instantiations.
class DeclLocationIndexer
    : public clang::RecursiveASTVisitor<DeclLocationIndexer> {
public:
  explicit DeclLocationIndexer(OptimizerState &state) : state(state) {}

  bool VisitDecl(clang::Decl *decl);

private:
  OptimizerState &state;
};

/// The written declaration with the same location and kind, or null.
clang::Decl *findIndexedDecl(const OptimizerState &state,
                             const clang::Decl *decl);

} // namespace velmo::internal
