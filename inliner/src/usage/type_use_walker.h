// The type walk of the usage graph: which declarations a type names.
#pragma once

#include "clang/AST/TemplateBase.h"
#include "clang/AST/Type.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace velmo::internal {

/// One walk over a type: every class, enumeration, typedef and template that
/// the type names, through sugar, pointers, references, arrays, function
/// signatures and template arguments, handed to `use`. Each type is expanded
/// once per walk.
class TypeUseWalker {
public:
  explicit TypeUseWalker(llvm::function_ref<void(clang::Decl *)> use)
      : use(use) {}

  void walk(clang::QualType type) { walk(type.getTypePtrOrNull()); }
  void walk(const clang::Type *type);
  void walkArgument(const clang::TemplateArgument &argument);

private:
  void walkSpecialization(const clang::TemplateSpecializationType *spec);
  void useTemplateName(clang::TemplateName name);

  llvm::function_ref<void(clang::Decl *)> use;
  llvm::SmallPtrSet<const clang::Type *, 16> seenTypes;
};

} // namespace velmo::internal
