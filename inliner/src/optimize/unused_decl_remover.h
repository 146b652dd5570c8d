// Marks for removal every main-file declaration that the program does
// not use, declarator by declarator where one statement declares several.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Basic/SourceManager.h"

#include "optimize/leading_attributes.h"
#include "optimize/range_rewriter.h"
#include "support/source_location.h"
#include "usage/optimizer_state.h"

namespace velmo::internal {

/// Walks written code only (no implicit declarations, no instantiations).
/// Call TraverseDecl on the translation unit, then finalizeDeclaratorGroups.
class UnusedDeclRemover : public clang::RecursiveASTVisitor<UnusedDeclRemover> {
  using Base = clang::RecursiveASTVisitor<UnusedDeclRemover>;

public:
  /// `keptBlocks` are the conditional blocks kept whole for the judge, from
  /// their opening directive to their `#endif`: a declaration that holds
  /// only some of a block's directives stays.
  UnusedDeclRemover(clang::SourceManager &sourceManager,
                    const UsedDecls &usedDecls, RemovedDecls &removedDecls,
                    RangeRewriter &rangeRewriter,
                    const std::vector<clang::SourceRange> &keptBlocks)
      : sourceManager(sourceManager), usedDecls(usedDecls),
        removedDecls(removedDecls), rangeRewriter(rangeRewriter),
        keptBlocks(keptBlocks) {}

  bool TraverseDecl(clang::Decl *decl);

  bool VisitFunctionDecl(clang::FunctionDecl *function);
  bool VisitFunctionTemplateDecl(clang::FunctionTemplateDecl *functionTemplate);
  bool VisitClassTemplateDecl(clang::ClassTemplateDecl *classTemplate);
  bool VisitCXXRecordDecl(clang::CXXRecordDecl *record);
  bool VisitEnumDecl(clang::EnumDecl *enumDecl);
  bool VisitTypedefDecl(clang::TypedefDecl *typedefDecl);
  bool VisitTypeAliasDecl(clang::TypeAliasDecl *alias);
  bool VisitTypeAliasTemplateDecl(clang::TypeAliasTemplateDecl *aliasTemplate);
  bool VisitVarTemplateDecl(clang::VarTemplateDecl *varTemplate);
  bool VisitConceptDecl(clang::ConceptDecl *conceptDecl);
  bool VisitNamespaceDecl(clang::NamespaceDecl *namespaceDecl);
  bool VisitNamespaceAliasDecl(clang::NamespaceAliasDecl *alias);
  bool VisitUsingDirectiveDecl(clang::UsingDirectiveDecl *directive);
  bool VisitUsingDecl(clang::UsingDecl *usingDecl);
  bool VisitEmptyDecl(clang::EmptyDecl *emptyDecl);
  bool VisitVarDecl(clang::VarDecl *var);
  bool VisitFieldDecl(clang::FieldDecl *field);

  /// Decides the variables, fields and typedefs collected during the walk,
  /// then marks the removals that touch macro invocations, unless another
  /// declaration of the same invocation stays. Call once, after the walk.
  void finalizeDeclaratorGroups(clang::ASTContext &context);

  /// Marks one declaration, with the semicolon right after it and its
  /// comments.
  void removeDecl(clang::Decl *decl);

private:
  /// A removal whose ends come out of macro invocations: it takes the whole
  /// invocation text, so it waits until every declaration is decided.
  struct PendingRemoval {
    std::vector<clang::SourceRange> ranges;
    std::set<MacroInvocation> invocations;
  };

  /// Adds the comment attached to the declaration, and the comment that
  /// ends its last line when the declaration starts its first one.
  void addCommentRanges(std::vector<clang::SourceRange> &ranges,
                        const clang::Decl *decl, clang::SourceLocation begin,
                        clang::SourceLocation end) const;
  /// Where the text of a declaration begins: at the attribute specifiers
  /// written before it, which go with it.
  clang::SourceLocation withLeadingAttributes(const clang::Decl *decl);
  bool isUsed(const clang::Decl *decl) const;
  bool isInMainFile(clang::SourceLocation location) const;
  bool shouldRemoveFunction(clang::FunctionDecl *function) const;
  void removeUnusedRecord(clang::CXXRecordDecl *record);
  bool shouldRemoveUsingDirective(clang::Decl *nominated,
                                  clang::DeclContext *context);
  void addToDeclaratorGroup(clang::DeclaratorDecl *decl);
  void finalizeGroup(const std::vector<clang::Decl *> &group,
                     clang::ASTContext &context);
  void markRemoval(std::vector<clang::SourceRange> ranges,
                   const std::vector<const clang::Decl *> &sources);
  void registerMacroInvocations(clang::Decl *decl);
  bool invocationStays(const MacroInvocation &invocation) const;

  clang::SourceManager &sourceManager;
  const UsedDecls &usedDecls;
  RemovedDecls &removedDecls;
  RangeRewriter &rangeRewriter;
  const std::vector<clang::SourceRange> &keptBlocks;
  std::unordered_set<clang::Decl *> seenDecls;
  std::unordered_set<clang::Decl *> nonEmptyNamespaces;
  std::unordered_map<clang::DeclContext *, std::unordered_set<clang::Decl *>>
      usingDirectivesByContext;
  std::map<unsigned, std::vector<clang::Decl *>> declaratorGroups;
  std::map<MacroInvocation, std::vector<clang::Decl *>> macroInvocationDecls;
  std::vector<PendingRemoval> pendingRemovals;
  std::optional<LeadingAttributes> leadingAttributes;
};

} // namespace velmo::internal
