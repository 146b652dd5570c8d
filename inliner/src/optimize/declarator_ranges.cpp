/*
 * Walks the type of a declaration as it was written, from the outermost layer inwards, to answer
 * two questions about the source. findDeclaratorStart searches the pointer, reference and
 * parenthesis layers for the earliest token of the declarator, while findEmbeddedTag passes over
 * those layers to reach the shared specifiers and the tag defined there. Both rely on classify to
 * tell where the declarator parts end and the specifiers begin.
 */
#include "optimize/declarator_ranges.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"

namespace velmo::internal {
namespace {

// Null for other kinds of declaration, on which the callers fall back to the name or to no tag.
const clang::TypeSourceInfo *writtenType(const clang::Decl *decl) {
  if (const auto *declarator = llvm::dyn_cast<clang::DeclaratorDecl>(decl))
    return declarator->getTypeSourceInfo();
  if (const auto *typedefDecl = llvm::dyn_cast<clang::TypedefNameDecl>(decl))
    return typedefDecl->getTypeSourceInfo();
  return nullptr;
}

/// Whether the type location is part of a declarator rather than of the
/// shared specifiers, and whether its own tokens stand before the name.
enum class Chunk { Specifier, BeforeName, Transparent };

Chunk classify(clang::TypeLoc typeLoc) {
  switch (typeLoc.getTypeLocClass()) {
  case clang::TypeLoc::Pointer:
  case clang::TypeLoc::BlockPointer:
  case clang::TypeLoc::LValueReference:
  case clang::TypeLoc::RValueReference:
  case clang::TypeLoc::MemberPointer:
  case clang::TypeLoc::Paren:
    return Chunk::BeforeName;
  // These add no start of their own, yet the walk must go on through them: in `int *a[3]` the
  // array is the outer layer and the `*` lies under it.
  case clang::TypeLoc::Qualified:
  case clang::TypeLoc::Attributed:
  case clang::TypeLoc::MacroQualified:
  case clang::TypeLoc::ConstantArray:
  case clang::TypeLoc::IncompleteArray:
  case clang::TypeLoc::VariableArray:
  case clang::TypeLoc::DependentSizedArray:
  case clang::TypeLoc::FunctionProto:
  case clang::TypeLoc::FunctionNoProto:
  case clang::TypeLoc::Adjusted:
  case clang::TypeLoc::Decayed:
    return Chunk::Transparent;
  // A kind not listed above ends both walks.
  default:
    return Chunk::Specifier;
  }
}

/// The type location of the specifiers, under every declarator part.
clang::TypeLoc specifierLoc(clang::TypeLoc typeLoc) {
  while (!typeLoc.isNull() && classify(typeLoc) != Chunk::Specifier)
    typeLoc = typeLoc.getNextTypeLoc();
  return typeLoc;
}

} // namespace

clang::SourceLocation findDeclaratorStart(const clang::Decl *decl) {
  clang::SourceLocation start = decl->getLocation();
  if (start.isInvalid() || start.isMacroID())
    return {};
  const clang::TypeSourceInfo *type = writtenType(decl);
  if (type == nullptr)
    return start;
  const clang::SourceManager &sourceManager =
      decl->getASTContext().getSourceManager();
  for (clang::TypeLoc typeLoc = type->getTypeLoc();
       !typeLoc.isNull() && classify(typeLoc) != Chunk::Specifier;
       typeLoc = typeLoc.getNextTypeLoc()) {
    if (classify(typeLoc) != Chunk::BeforeName)
      continue;
    const clang::SourceLocation chunkBegin =
        typeLoc.getLocalSourceRange().getBegin();
    if (chunkBegin.isInvalid())
      continue;
    if (chunkBegin.isMacroID())
      return {};
    // An outer layer need not start first: for `int (*p)[3]` the walk meets the `*` before the `(`
    // to its left, so the earliest begin is kept.
    if (sourceManager.isBeforeInTranslationUnit(chunkBegin, start))
      start = chunkBegin;
  }
  return start;
}

const clang::TagDecl *findEmbeddedTag(const clang::Decl *decl) {
  const clang::TypeSourceInfo *type = writtenType(decl);
  if (type == nullptr)
    return nullptr;
  clang::TypeLoc specifiers = specifierLoc(type->getTypeLoc());
  if (specifiers.isNull())
    return nullptr;
  // A type written with its keyword, as in `struct P`, may come wrapped; the tag is looked for
  // inside.
  if (auto elaborated = specifiers.getAs<clang::ElaboratedTypeLoc>())
    specifiers = elaborated.getNamedTypeLoc();
  auto tagLoc = specifiers.getAs<clang::TagTypeLoc>();
  if (tagLoc.isNull())
    return nullptr;
  const clang::TagDecl *tag = tagLoc.getDecl();
  // A tag that was declared earlier and is only named here gives null.
  return tag->isEmbeddedInDeclarator() ? tag : nullptr;
}

} // namespace velmo::internal
