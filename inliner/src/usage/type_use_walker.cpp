#include "usage/type_use_walker.h"

#include "clang/AST/DeclTemplate.h"

namespace velmo::internal {

void TypeUseWalker::walk(const clang::Type *type) {
  if (type == nullptr || !seenTypes.insert(type).second)
    return;
  if (const auto *elaborated = llvm::dyn_cast<clang::ElaboratedType>(type)) {
    walk(elaborated->getNamedType());
    return;
  }
  if (const auto *paren = llvm::dyn_cast<clang::ParenType>(type))
    walk(paren->getInnerType());
  use(type->getAsTagDecl());

  if (const auto *array = llvm::dyn_cast<clang::ArrayType>(type)) {
    walk(array->getElementType());
  } else if (const auto *pointer = llvm::dyn_cast<clang::PointerType>(type)) {
    walk(pointer->getPointeeType());
  } else if (const auto *reference =
                 llvm::dyn_cast<clang::ReferenceType>(type)) {
    walk(reference->getPointeeTypeAsWritten());
    walk(reference->getPointeeType());
  } else if (const auto *typedefType =
                 llvm::dyn_cast<clang::TypedefType>(type)) {
    use(typedefType->getDecl());
  } else if (const auto *spec =
                 llvm::dyn_cast<clang::TemplateSpecializationType>(type)) {
    walkSpecialization(spec);
  } else if (const auto *memberPointer =
                 llvm::dyn_cast<clang::MemberPointerType>(type)) {
    walk(memberPointer->getClass());
    walk(memberPointer->getPointeeType());
  } else if (const auto *function = llvm::dyn_cast<clang::FunctionType>(type)) {
    walk(function->getReturnType());
    if (const auto *proto =
            llvm::dyn_cast<clang::FunctionProtoType>(function)) {
      for (clang::QualType param : proto->getParamTypes())
        walk(param);
    }
  } else if (const auto *subst =
                 llvm::dyn_cast<clang::SubstTemplateTypeParmType>(type)) {
    walk(subst->getReplacementType());
  } else if (const auto *decltypeType =
                 llvm::dyn_cast<clang::DecltypeType>(type)) {
    walk(decltypeType->getUnderlyingType());
  } else if (const auto *deduced = llvm::dyn_cast<clang::DeducedType>(type)) {
    if (const auto *ctad =
            llvm::dyn_cast<clang::DeducedTemplateSpecializationType>(deduced))
      useTemplateName(ctad->getTemplateName());
    walk(deduced->getDeducedType());
  } else if (const auto *usingType = llvm::dyn_cast<clang::UsingType>(type)) {
    use(usingType->getFoundDecl());
    walk(usingType->getUnderlyingType());
  } else if (const auto *macro =
                 llvm::dyn_cast<clang::MacroQualifiedType>(type)) {
    walk(macro->getUnderlyingType());
  } else if (const auto *attributed =
                 llvm::dyn_cast<clang::AttributedType>(type)) {
    walk(attributed->getModifiedType());
  } else if (const auto *adjusted = llvm::dyn_cast<clang::AdjustedType>(type)) {
    walk(adjusted->getOriginalType());
  } else if (const auto *atomic = llvm::dyn_cast<clang::AtomicType>(type)) {
    walk(atomic->getValueType());
  } else if (const auto *vector = llvm::dyn_cast<clang::VectorType>(type)) {
    walk(vector->getElementType());
  } else if (const auto *typeOf = llvm::dyn_cast<clang::TypeOfType>(type)) {
    walk(typeOf->getUnmodifiedType());
  } else if (const auto *typeOfExpr =
                 llvm::dyn_cast<clang::TypeOfExprType>(type)) {
    walk(typeOfExpr->desugar());
  } else if (const auto *pack =
                 llvm::dyn_cast<clang::PackExpansionType>(type)) {
    walk(pack->getPattern());
  } else if (const auto *transform =
                 llvm::dyn_cast<clang::UnaryTransformType>(type)) {
    walk(transform->getBaseType());
    walk(transform->getUnderlyingType());
  }
}

void TypeUseWalker::walkArgument(const clang::TemplateArgument &argument) {
  switch (argument.getKind()) {
  case clang::TemplateArgument::Type:
    walk(argument.getAsType());
    break;
  case clang::TemplateArgument::Template:
  case clang::TemplateArgument::TemplateExpansion:
    useTemplateName(argument.getAsTemplateOrTemplatePattern());
    break;
  case clang::TemplateArgument::Declaration:
    use(argument.getAsDecl());
    break;
  case clang::TemplateArgument::Pack:
    for (const clang::TemplateArgument &element : argument.pack_elements())
      walkArgument(element);
    break;
  default:
    break;
  }
}

void TypeUseWalker::walkSpecialization(
    const clang::TemplateSpecializationType *spec) {
  if (spec->isTypeAlias()) {
    // An alias is expanded as a type of its own: what it stands for may
    // repeat types already seen in the arguments.
    TypeUseWalker aliased(use);
    aliased.walk(spec->getAliasedType());
  }
  useTemplateName(spec->getTemplateName());
  for (const clang::TemplateArgument &argument : spec->template_arguments())
    walkArgument(argument);
}

void TypeUseWalker::useTemplateName(clang::TemplateName name) {
  use(name.getAsTemplateDecl());
  if (clang::UsingShadowDecl *shadow = name.getAsUsingShadowDecl())
    use(shadow);
}

} // namespace velmo::internal
