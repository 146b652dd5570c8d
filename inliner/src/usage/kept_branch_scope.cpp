#include "usage/kept_branch_scope.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"

#include "support/source_location.h"
#include "usage/type_use_walker.h"

namespace velmo::internal {
namespace {

/// Transparent around the declarations they hold: a branch inside stands
/// where they stand.
bool isScopeOnly(const clang::Decl *decl) {
  return llvm::isa<clang::NamespaceDecl, clang::LinkageSpecDecl,
                   clang::ExternCContextDecl>(decl);
}

/// The declarations that the remover takes out, text and all, exactly when
/// the usage graph leaves them unused. Others (a static assertion, a
/// deleted function) stay with the declaration around them.
bool goesWhenUnused(const clang::Decl *decl) {
  if (const auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl))
    return !function->isExplicitlyDefaulted() && !function->isDeleted();
  if (const auto *var = llvm::dyn_cast<clang::VarDecl>(decl))
    return !var->isLocalVarDeclOrParm() &&
           !llvm::isa<clang::VarTemplateSpecializationDecl>(var);
  if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl))
    return !record->isInjectedClassName();
  return llvm::isa<clang::FunctionTemplateDecl, clang::ClassTemplateDecl,
                   clang::EnumDecl, clang::TypedefNameDecl,
                   clang::TypeAliasTemplateDecl, clang::VarTemplateDecl,
                   clang::FieldDecl, clang::ConceptDecl>(decl);
}

/// The graph's nodes that stand for the declaration's text.
void addHolders(clang::Decl *decl, std::vector<clang::Decl *> &holders) {
  holders.clear();
  holders.push_back(decl->getCanonicalDecl());
  clang::Decl *templated = nullptr;
  if (const auto *described = llvm::dyn_cast<clang::TemplateDecl>(decl))
    templated = described->getTemplatedDecl();
  else if (const auto *alias = llvm::dyn_cast<clang::TypeAliasDecl>(decl))
    templated = alias->getDescribedAliasTemplate();
  if (templated != nullptr)
    holders.push_back(templated->getCanonicalDecl());
}

class Locator {
public:
  Locator(const clang::SourceManager &sourceManager, clang::SourceRange range)
      : sourceManager(sourceManager),
        begin(sourceManager.getFileOffset(range.getBegin())),
        end(sourceManager.getFileOffset(range.getEnd())) {}

  void visitContext(const clang::DeclContext *context) {
    for (clang::Decl *member : context->noload_decls())
      visit(member);
  }

  void visit(clang::Decl *decl) {
    // Most of the translation unit comes from system headers.
    if (decl == nullptr || decl->isImplicit() ||
        !sourceManager.isInMainFile(decl->getLocation()))
      return;
    if (auto *friendDecl = llvm::dyn_cast<clang::FriendDecl>(decl)) {
      visit(friendDecl->getFriendDecl());
      return;
    }
    const clang::SourceLocation first = getExpansionStart(sourceManager, decl);
    const clang::SourceLocation last = getExpansionEnd(sourceManager, decl);
    if (first.isInvalid() || last.isInvalid() ||
        !sourceManager.isInMainFile(first) || !sourceManager.isInMainFile(last))
      return;
    const unsigned from = sourceManager.getFileOffset(first);
    const unsigned to = sourceManager.getFileOffset(last);
    if (to < begin || end < from)
      return;
    if (!(from <= begin && end <= to)) {
      // Parsed text cannot stand inside skipped text: the declaration's
      // ends come out of macros.
      scope.known = false;
      return;
    }
    if (isScopeOnly(decl)) {
      innermost = decl;
      visitContext(llvm::cast<clang::DeclContext>(decl));
      return;
    }
    if (!goesWhenUnused(decl))
      return;
    innermost = decl;
    addHolders(decl, scope.holders);
    if (auto *classTemplate = llvm::dyn_cast<clang::ClassTemplateDecl>(decl))
      visitContext(classTemplate->getTemplatedDecl());
    else if (auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl))
      visitContext(record);
  }

  KeptBranchScope finish(clang::ASTContext &context) {
    const clang::DeclContext *around = context.getTranslationUnitDecl();
    if (innermost != nullptr) {
      if (const auto *templateDecl =
              llvm::dyn_cast<clang::TemplateDecl>(innermost))
        innermost = templateDecl->getTemplatedDecl();
      around = llvm::dyn_cast<clang::DeclContext>(innermost);
      if (around == nullptr)
        around = innermost->getDeclContext();
      for (const clang::DeclContext *lexical =
               innermost->getLexicalDeclContext();
           lexical != nullptr; lexical = lexical->getLexicalParent())
        addScope(lexical);
    }
    for (; around != nullptr; around = around->getParent())
      addScope(around);
    return std::move(scope);
  }

private:
  void addScope(const clang::DeclContext *context) {
    if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(context))
      scope.namespaces.insert(ns->getOriginalNamespace());
    else if (llvm::isa<clang::TranslationUnitDecl>(context))
      scope.namespaces.insert(clang::Decl::castFromDeclContext(context));
    else if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(context))
      addClass(record);
  }

  void addClass(const clang::CXXRecordDecl *record) {
    if (record == nullptr ||
        !scope.classes.insert(record->getCanonicalDecl()).second)
      return;
    const clang::CXXRecordDecl *definition = record->getDefinition();
    if (definition == nullptr)
      return;
    // A dependent base is searched only after `this->`, but what it stands
    // for is cheap to keep and the text may say `using Base::name;`.
    auto base = [this](clang::Decl *named) { addClass(writtenClassOf(named)); };
    for (const clang::CXXBaseSpecifier &specifier : definition->bases())
      TypeUseWalker(base).walk(specifier.getType());
  }

  const clang::SourceManager &sourceManager;
  unsigned begin;
  unsigned end;
  clang::Decl *innermost = nullptr;
  KeptBranchScope scope;
};

} // namespace

const clang::CXXRecordDecl *writtenClassOf(const clang::Decl *decl) {
  if (decl == nullptr)
    return nullptr;
  if (const auto *classTemplate =
          llvm::dyn_cast<clang::ClassTemplateDecl>(decl))
    return classTemplate->getTemplatedDecl();
  if (const auto *specialization =
          llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl);
      specialization != nullptr &&
      !specialization->isExplicitSpecialization() &&
      !llvm::isa<clang::ClassTemplatePartialSpecializationDecl>(decl))
    return specialization->getSpecializedTemplate()->getTemplatedDecl();
  return llvm::dyn_cast<clang::CXXRecordDecl>(decl);
}

KeptBranchScope locateKeptBranch(clang::ASTContext &context,
                                 clang::SourceRange range) {
  Locator locator(context.getSourceManager(), range);
  // With precompiled headers the scope is what this parse declared.
  for (clang::Decl *top : context.getTraversalScope()) {
    if (const auto *unit = llvm::dyn_cast<clang::TranslationUnitDecl>(top))
      locator.visitContext(unit);
    else
      locator.visit(top);
  }
  return locator.finish(context);
}

} // namespace velmo::internal
