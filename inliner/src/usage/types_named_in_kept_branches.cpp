#include "usage/types_named_in_kept_branches.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

#include "usage/type_use_walker.h"

namespace velmo::internal {
namespace {

/// A specialization that the compiler made from its template: it has no
/// text of its own.
bool isMadeFromTemplate(const clang::Decl *decl) {
  const auto *specialization =
      llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl);
  return specialization != nullptr &&
         !specialization->isExplicitSpecialization() &&
         !llvm::isa<clang::ClassTemplatePartialSpecializationDecl>(decl);
}

} // namespace

bool isWholeType(const clang::Decl *decl) {
  return llvm::isa<clang::TagDecl, clang::ClassTemplateDecl,
                   clang::TypedefNameDecl, clang::TypeAliasTemplateDecl>(decl);
}

void WholeTypeKeeper::keepWhole(clang::Decl *decl) {
  if (decl == nullptr || decl->isImplicit() ||
      !sourceManager.isInMainFile(decl->getLocation()) ||
      !done.insert(decl).second)
    return;
  keep(decl);
  if (auto *classTemplate = llvm::dyn_cast<clang::ClassTemplateDecl>(decl))
    keepTemplate(classTemplate);
  else if (isMadeFromTemplate(decl))
    keepWhole(llvm::cast<clang::ClassTemplateSpecializationDecl>(decl)
                  ->getSpecializedTemplate());
  else if (auto *tag = llvm::dyn_cast<clang::TagDecl>(decl))
    keepMembers(tag->getDefinition());
  // What the branch reaches through an alias, it reaches in the types the
  // alias stands for.
  else if (auto *alias = llvm::dyn_cast<clang::TypedefNameDecl>(decl))
    keepTypes(alias->getUnderlyingType());
  else if (auto *aliasTemplate =
               llvm::dyn_cast<clang::TypeAliasTemplateDecl>(decl))
    keepWhole(aliasTemplate->getTemplatedDecl());
}

void WholeTypeKeeper::keepTemplate(clang::ClassTemplateDecl *classTemplate) {
  keepWhole(classTemplate->getTemplatedDecl());
  for (clang::ClassTemplateSpecializationDecl *specialization :
       classTemplate->specializations()) {
    if (specialization->isExplicitSpecialization())
      keepWhole(specialization);
  }
  llvm::SmallVector<clang::ClassTemplatePartialSpecializationDecl *, 4>
      partials;
  classTemplate->getPartialSpecializations(partials);
  for (clang::ClassTemplatePartialSpecializationDecl *partial : partials)
    keepWhole(partial);
}

void WholeTypeKeeper::keepMembers(clang::TagDecl *definition) {
  if (definition == nullptr)
    return;
  // The branch reaches the bases' members through the class, and their
  // constructors run where the class is made.
  if (auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(definition)) {
    for (const clang::CXXBaseSpecifier &base : record->bases())
      keepTypes(base.getType());
  }
  for (clang::Decl *member : definition->decls()) {
    if (member->isImplicit())
      continue;
    keepMember(member);
    // A friend defined in the class is its text too, and the branch may
    // call it without naming it, as an operator.
    if (auto *friendDecl = llvm::dyn_cast<clang::FriendDecl>(member))
      keepMember(friendDecl->getFriendDecl());
    keepWhole(member);
  }
}

void WholeTypeKeeper::keepMember(clang::Decl *member) {
  if (member == nullptr)
    return;
  keep(member);
  if (auto *functionTemplate =
          llvm::dyn_cast<clang::FunctionTemplateDecl>(member))
    keep(functionTemplate->getTemplatedDecl());
}

void WholeTypeKeeper::keepTypes(clang::QualType type) {
  auto whole = [this](clang::Decl *named) { keepWhole(named); };
  TypeUseWalker walker(whole);
  walker.walk(type);
}

} // namespace velmo::internal
