// The usage graph's view of template parameter lists: the names written in
// the types and default arguments of template parameters, and in a
// template's requires-clause, that stay dependent in the pattern. An
// instantiation substitutes and evaluates them, but keeps only the resulting
// arguments; nothing in the AST then refers to what the names stood for.
#pragma once

#include <vector>

#include "clang/AST/DeclTemplate.h"
#include "clang/AST/DeclarationName.h"
#include "clang/AST/NestedNameSpecifier.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"

namespace velmo::internal {

/// `Q::name` as written in a template parameter list, with Q dependent.
struct DependentName {
  const clang::NestedNameSpecifier *qualifier = nullptr;
  clang::DeclarationName name;
};

/// The dependent names of a template's parameter list and requires-clause,
/// of `constraint` (a concept's definition, a variable template's
/// initializer, a trailing requires-clause) and of `writtenArguments` (a
/// partial specialization's, which matching substitutes: a `decltype`
/// detector, `void_t<typename T::is_transparent>`) when they are not null.
std::vector<DependentName> collectDependentNames(
    const clang::TemplateParameterList *params, const clang::Expr *constraint,
    const clang::ASTTemplateArgumentListInfo *writtenArguments = nullptr);

/// Hands `use` the declarations that `dependent` names in an instantiation
/// of the template whose parameter list is `params`, with the converted
/// arguments `arguments`. When the qualifier is one of the template's own
/// type parameters, that is a lookup in the class it stands for. Otherwise
/// the candidates (`declsWithName`, the program's declarations with that
/// name) are narrowed to the members of the classes the qualifier and the
/// arguments name; for a template of the program (`ownerInMainFile`) whose
/// qualifier is beyond that, every candidate is used.
void resolveDependentName(const DependentName &dependent,
                          const clang::TemplateParameterList *params,
                          llvm::ArrayRef<clang::TemplateArgument> arguments,
                          llvm::ArrayRef<clang::NamedDecl *> declsWithName,
                          bool ownerInMainFile,
                          llvm::function_ref<void(clang::Decl *)> use);

} // namespace velmo::internal
