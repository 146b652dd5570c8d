// Joins adjacent blocks of one namespace by removing the first
// block's `}` and the second block's `namespace name {`, at every depth.
#pragma once

#include <deque>
#include <unordered_map>
#include <vector>

#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Basic/SourceManager.h"

#include "optimize/range_rewriter.h"
#include "usage/optimizer_state.h"

namespace velmo::internal {

/// Finds the joins during the walk; markJoins marks them once every other
/// removal is known, so that a join never swallows a kept line between the
/// two blocks (an `#include`, a kept conditional block).
class NamespaceMerger : public clang::RecursiveASTVisitor<NamespaceMerger> {
  using Base = clang::RecursiveASTVisitor<NamespaceMerger>;

public:
  NamespaceMerger(clang::SourceManager &sourceManager,
                  const RemovedDecls &removedDecls, RangeRewriter &rewriter)
      : sourceManager(sourceManager), removedDecls(removedDecls),
        rewriter(rewriter) {}

  bool TraverseDecl(clang::Decl *decl);
  bool VisitNamespaceDecl(clang::NamespaceDecl *block);

  /// Marks every join found by the walk whose two blocks only removed text
  /// separates. Call after all other passes have marked their removals.
  void markJoins(const clang::LangOptions &langOptions);

private:
  struct Join {
    clang::SourceLocation closingBrace;
    clang::SourceRange opening;
    /// The join that made this one possible by joining the enclosing
    /// blocks, or -1.
    int enclosingJoin;
  };

  bool isInMainFile(const clang::Decl *decl) const;
  bool isKept(const clang::Decl *decl) const {
    return removedDecls.count(const_cast<clang::Decl *>(decl)) == 0;
  }
  bool onlyRemovedTextBetween(clang::SourceLocation closingBrace,
                              clang::SourceLocation opening,
                              const clang::LangOptions &langOptions) const;

  std::deque<clang::NamespaceDecl *> namespaceStack;
  clang::SourceManager &sourceManager;
  const RemovedDecls &removedDecls;
  RangeRewriter &rewriter;
  std::vector<Join> joins;
  std::unordered_map<const clang::NamespaceDecl *, int> joinOfLaterBlock;
};

} // namespace velmo::internal
