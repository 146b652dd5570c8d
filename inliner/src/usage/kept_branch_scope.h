// Where a skipped branch of a kept block stands in the parsed program: the
// declaration whose text holds it, which it stays or goes with, and the
// scopes whose names it can reach without saying where they are.
#pragma once

#include <unordered_set>
#include <vector>

#include "clang/AST/ASTContext.h"

namespace velmo::internal {

struct KeptBranchScope {
  /// The canonical declarations that the remover keeps exactly when they
  /// are used and whose text holds the branch; empty when it stands outside
  /// any such declaration (at namespace scope), where the judge compiles it
  /// whatever the program uses.
  std::vector<clang::Decl *> holders;
  /// False when the branch's text may continue a scope the parse met
  /// elsewhere: then any declaration may be what it names.
  bool known = true;
  /// The classes around the branch, with their bases: their members are
  /// what its plain names can find (canonical declarations).
  std::unordered_set<const clang::Decl *> classes;
  /// The namespaces around it (original declarations), the translation
  /// unit included.
  std::unordered_set<const clang::Decl *> namespaces;
};

/// Places one skipped range of the main file in the parsed declarations of
/// this parse (the context's traversal scope).
KeptBranchScope locateKeptBranch(clang::ASTContext &context,
                                 clang::SourceRange range);

/// The written class whose members a type of the program stands for: the
/// pattern of a class template or of a specialization made from it, or
/// null.
const clang::CXXRecordDecl *writtenClassOf(const clang::Decl *decl);

} // namespace velmo::internal
