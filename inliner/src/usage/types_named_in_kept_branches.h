// Keeping whole the classes, class templates and aliases of the program that
// a branch the parse skipped names. The parse resolved no member access of
// that branch, so such a type stays whole for the judge that compiles it.
#pragma once

#include <functional>
#include <unordered_set>

#include "clang/AST/DeclBase.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"

namespace velmo::internal {

/// Whether the declaration is a class, an enumeration, a class template or
/// an alias: what a branch keeps whole when it names it.
bool isWholeType(const clang::Decl *decl);

/// Hands `keep` every written member of each type it is given, and keeps
/// whole in turn its member types, its bases, the explicit and partial
/// specializations of a template and the program's types that an alias
/// stands for. Each declaration is handed on once.
class WholeTypeKeeper {
public:
  WholeTypeKeeper(const clang::SourceManager &sourceManager,
                  std::function<void(clang::Decl *)> keep)
      : sourceManager(sourceManager), keep(std::move(keep)) {}

  void keepWhole(clang::Decl *decl);

private:
  void keepTemplate(clang::ClassTemplateDecl *classTemplate);
  void keepMembers(clang::TagDecl *definition);
  void keepMember(clang::Decl *member);
  void keepTypes(clang::QualType type);

  const clang::SourceManager &sourceManager;
  std::function<void(clang::Decl *)> keep;
  std::unordered_set<const clang::Decl *> done;
};

} // namespace velmo::internal
