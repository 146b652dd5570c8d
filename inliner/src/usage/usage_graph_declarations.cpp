// The usage graph's declaration visitors: what a declaration of each kind
// needs, and which declarations stay with the ones around them.
#include "usage/usage_graph_builder.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"

#include "usage/type_use_walker.h"
#include "usage/usage_graph_helpers.h"

namespace velmo::internal {
namespace {

/// The declarations of a name in a context, without adding the name to
/// clang's identifier table when the program never spelled it: the table's
/// arena belongs to clang, and an allocation made from this module's
/// sanitizer-instrumented copy of the arena's inline code poisons the rest of
/// a new slab, which clang's own code then fills without unpoisoning.
clang::DeclContextLookupResult lookupExisting(clang::ASTContext &context,
                                              clang::DeclContext *scope,
                                              llvm::StringRef name) {
  const auto found = context.Idents.find(name);
  if (found == context.Idents.end())
    return {};
  return scope->lookup(found->getValue());
}

} // namespace

bool UsageGraphBuilder::VisitValueDecl(clang::ValueDecl *decl) {
  clang::Decl *lexicalParent = asDecl(decl->getLexicalDeclContext());
  if (isFunction(lexicalParent))
    addUse(lexicalParent, decl);
  addTypeUses(decl, decl->getType());
  return true;
}

bool UsageGraphBuilder::runsWithoutReference(const clang::VarDecl *var) const {
  if (!var->hasGlobalStorage() || var->isStaticLocal() || var->isTemplated() ||
      var->getTemplateSpecializationKind() != clang::TSK_Undeclared ||
      var->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly)
    return false;
  const clang::ASTContext &context = var->getASTContext();
  // A destructor written in the program runs at exit, whoever names the
  // variable.
  if (const clang::CXXRecordDecl *record =
          context.getBaseElementType(var->getType())->getAsCXXRecordDecl()) {
    const clang::CXXDestructorDecl *destructor = record->getDestructor();
    if (destructor != nullptr && !destructor->isTrivial() &&
        destructor->isUserProvided() && isInMainFile(destructor->getBeginLoc()))
      return true;
  }
  const clang::Expr *init = var->getInit();
  if (init == nullptr || var->hasConstantInitialization())
    return false;
  init = init->IgnoreImplicit();
  // Constructing a library type from plain values does nothing visible.
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init)) {
    if (!isInMainFile(construct->getConstructor()->getBeginLoc())) {
      bool argumentsHaveEffects = false;
      for (const clang::Expr *argument : construct->arguments())
        argumentsHaveEffects =
            argumentsHaveEffects || argument->HasSideEffects(context, true);
      return argumentsHaveEffects;
    }
  }
  return init->HasSideEffects(context, true);
}

bool UsageGraphBuilder::VisitVarDecl(clang::VarDecl *var) {
  addUse(var, var->getInstantiatedFromStaticDataMember());
  addUse(var, var->getDescribedVarTemplate());
  // The program runs a dynamic initialiser at start-up whether or not it
  // names the variable.
  if (isInMainFile(var->getBeginLoc()) && runsWithoutReference(var))
    state.declsToKeep.insert(var);
  return true;
}

bool UsageGraphBuilder::VisitFunctionDecl(clang::FunctionDecl *function) {
  if (function->isMain())
    state.declsToKeep.insert(function);
  if (isInMainFile(function->getBeginLoc()) &&
      (function->hasAttr<clang::ConstructorAttr>() ||
       function->hasAttr<clang::DestructorAttr>()))
    state.declsToKeep.insert(function);
  keepReplacedAllocation(function);
  addUse(function, function->getDescribedFunctionTemplate());
  if (function->getTemplatedKind() == clang::FunctionDecl::TK_FunctionTemplate)
    return true;

  if (const clang::FunctionTemplateSpecializationInfo *info =
          function->getTemplateSpecializationInfo()) {
    addUse(function, info->getTemplate()->getTemplatedDecl());
    addInstantiation(
        function, info->getTemplate()->getTemplateParameters(),
        info->TemplateArguments->asArray(),
        info->getTemplate()->getTemplatedDecl()->getTrailingRequiresClause());
    if (const clang::ASTTemplateArgumentListInfo *written =
            info->TemplateArgumentsAsWritten) {
      for (const clang::TemplateArgumentLoc &argument : written->arguments()) {
        if (argument.getArgument().getKind() == clang::TemplateArgument::Type)
          addTypeUses(function, argument.getTypeSourceInfo());
      }
    }
  }
  if (const auto *type = function->getType()->getAs<clang::FunctionType>()) {
    addTypeUses(function, type->getReturnType());
    if (const auto *proto = llvm::dyn_cast<clang::FunctionProtoType>(type)) {
      for (clang::QualType exception : proto->exceptions())
        addTypeUses(function, exception);
    }
  }
  addUse(function, function->getInstantiatedFromMemberFunction());
  keepExplicitInstantiation(function);
  return true;
}

bool UsageGraphBuilder::VisitCXXMethodDecl(clang::CXXMethodDecl *method) {
  addUse(method, method->getParent());
  if (method->isVirtual())
    addUse(method->getParent(), method);
  return true;
}

bool UsageGraphBuilder::VisitCXXConstructorDecl(
    clang::CXXConstructorDecl *constructor) {
  addUse(constructor, constructor->getInheritedConstructor().getConstructor());
  clang::Decl *from = currentDecl();
  for (const clang::CXXCtorInitializer *init : constructor->inits()) {
    if (init->isWritten())
      addUse(from, init->getMember());
    addTypeUses(from, init->getBaseClass());
    addTypeUses(from, init->getTypeSourceInfo());
  }
  return true;
}

bool UsageGraphBuilder::VisitCXXDeductionGuideDecl(
    clang::CXXDeductionGuideDecl *guide) {
  // A guide is chosen by class template argument deduction, which leaves
  // no reference to it behind.
  addUse(guide->getDeducedTemplate(), guide);
  return true;
}

bool UsageGraphBuilder::VisitFieldDecl(clang::FieldDecl *field) {
  addUse(field, field->getParent());
  // A class keeps all its fields: layout, aggregate initialisation and
  // tests such as sizeof or decltype(x.a) depend on every one of them.
  addUse(field->getParent(), field);
  return true;
}

bool UsageGraphBuilder::VisitCXXRecordDecl(clang::CXXRecordDecl *record) {
  addUse(record, record->getDescribedClassTemplate());
  addUse(record, record->getDestructor());
  addUse(record, record->getInstantiatedFromMemberClass());
  if (record->isCompleteDefinition()) {
    for (const clang::CXXBaseSpecifier &base : record->bases())
      addTypeUses(record, base.getType());
  }
  if (isWrittenInMainFile(record))
    keepConstructorsAndSpecialMembers(record);
  return true;
}

bool UsageGraphBuilder::VisitClassTemplateSpecializationDecl(
    clang::ClassTemplateSpecializationDecl *spec) {
  addTypeUses(spec, spec->getTypeAsWritten());
  const auto specialized = spec->getSpecializedTemplateOrPartial();
  addUse(spec, specialized.dyn_cast<clang::ClassTemplateDecl *>());
  addUse(
      spec,
      specialized.dyn_cast<clang::ClassTemplatePartialSpecializationDecl *>());
  // Arguments left to their defaults (a hasher, a comparator) are used too.
  auto use = [this, spec](clang::Decl *to) { addUse(spec, to); };
  TypeUseWalker walker(use);
  for (const clang::TemplateArgument &argument :
       spec->getTemplateArgs().asArray())
    walker.walkArgument(argument);
  addInstantiation(spec,
                   spec->getSpecializedTemplate()->getTemplateParameters(),
                   spec->getTemplateArgs().asArray());
  // Matching the partial specialization substituted the names of its
  // arguments (`decltype(std::declval<T>().size())`), and keeps only the
  // outcome.
  if (auto *partial =
          specialized
              .dyn_cast<clang::ClassTemplatePartialSpecializationDecl *>())
    addInstantiation(spec, partial->getTemplateParameters(),
                     spec->getTemplateInstantiationArgs().asArray(), nullptr,
                     partial->getTemplateArgsAsWritten());
  keepExplicitInstantiation(spec);
  return true;
}

bool UsageGraphBuilder::VisitClassTemplateDecl(
    clang::ClassTemplateDecl *classTemplate) {
  addUse(classTemplate, classTemplate->getTemplatedDecl());
  addUse(classTemplate, classTemplate->getInstantiatedFromMemberTemplate());
  return true;
}

bool UsageGraphBuilder::VisitFunctionTemplateDecl(
    clang::FunctionTemplateDecl *functionTemplate) {
  addUse(functionTemplate,
         functionTemplate->getInstantiatedFromMemberTemplate());
  addUse(functionTemplate, functionTemplate->getTemplatedDecl());
  return true;
}

bool UsageGraphBuilder::VisitTypeAliasTemplateDecl(
    clang::TypeAliasTemplateDecl *aliasTemplate) {
  scopeParameters(aliasTemplate, aliasTemplate->getTemplateParameters());
  addUse(aliasTemplate, aliasTemplate->getInstantiatedFromMemberTemplate());
  addUse(aliasTemplate, aliasTemplate->getTemplatedDecl());
  return true;
}

bool UsageGraphBuilder::VisitVarTemplateDecl(
    clang::VarTemplateDecl *varTemplate) {
  scopeParameters(varTemplate, varTemplate->getTemplateParameters());
  addUse(varTemplate, varTemplate->getInstantiatedFromMemberTemplate());
  addUse(varTemplate, varTemplate->getTemplatedDecl());
  addConstraintNames(varTemplate, varTemplate->getTemplateParameters(),
                     varTemplate->getTemplatedDecl()->getInit());
  return true;
}

bool UsageGraphBuilder::VisitConceptDecl(clang::ConceptDecl *conceptDecl) {
  scopeParameters(conceptDecl, conceptDecl->getTemplateParameters());
  addConstraintNames(conceptDecl, conceptDecl->getTemplateParameters(),
                     conceptDecl->getConstraintExpr());
  return true;
}

bool UsageGraphBuilder::VisitVarTemplateSpecializationDecl(
    clang::VarTemplateSpecializationDecl *spec) {
  if (auto *partial =
          llvm::dyn_cast<clang::VarTemplatePartialSpecializationDecl>(spec))
    scopeParameters(partial, partial->getTemplateParameters());
  const auto specialized = spec->getSpecializedTemplateOrPartial();
  addUse(spec, specialized.dyn_cast<clang::VarTemplateDecl *>());
  addUse(spec,
         specialized.dyn_cast<clang::VarTemplatePartialSpecializationDecl *>());
  addUse(spec, spec->getSpecializedTemplate());
  // The remover keeps or removes a variable template together with the
  // specializations and partial specializations written for it, so what
  // those name must stay with it. The link is made from the written
  // specialization, which every walk meets, also where the template itself
  // is not walked (a precompiled one).
  if (spec->getTemplateSpecializationKind() != clang::TSK_ImplicitInstantiation)
    addUse(spec->getSpecializedTemplate(), spec);
  addInstantiation(spec,
                   spec->getSpecializedTemplate()->getTemplateParameters(),
                   spec->getTemplateArgs().asArray());
  if (auto *partial =
          specialized.dyn_cast<clang::VarTemplatePartialSpecializationDecl *>())
    addInstantiation(spec, partial->getTemplateParameters(),
                     spec->getTemplateInstantiationArgs().asArray(), nullptr,
                     partial->getTemplateArgsAsWritten());
  return true;
}

bool UsageGraphBuilder::VisitTypedefNameDecl(
    clang::TypedefNameDecl *typedefDecl) {
  addTypeUses(typedefDecl, typedefDecl->getUnderlyingType());
  return true;
}

bool UsageGraphBuilder::VisitTypeAliasDecl(clang::TypeAliasDecl *alias) {
  addUse(alias, alias->getDescribedAliasTemplate());
  return true;
}

bool UsageGraphBuilder::VisitUsingDecl(clang::UsingDecl *usingDecl) {
  addQualifierUses(usingDecl, usingDecl->getQualifier());
  return true;
}

bool UsageGraphBuilder::VisitUsingShadowDecl(clang::UsingShadowDecl *shadow) {
  addUse(shadow, shadow->getIntroducer());
  addUse(shadow, shadow->getTargetDecl());
  return true;
}

bool UsageGraphBuilder::VisitEnumDecl(clang::EnumDecl *enumDecl) {
  const clang::EnumDecl *definition = enumDecl->getDefinition();
  if (definition == nullptr)
    definition = enumDecl;
  for (clang::EnumConstantDecl *enumerator : definition->enumerators()) {
    addUse(enumDecl, enumerator);
    addUse(enumerator, enumDecl);
  }
  addTypeUses(enumDecl, enumDecl->getIntegerTypeSourceInfo());
  return true;
}

bool UsageGraphBuilder::VisitTemplateTypeParmDecl(
    clang::TemplateTypeParmDecl *param) {
  if (param->hasDefaultArgument())
    addTypeUses(templateOf(param), param->getDefaultArgument());
  return true;
}

bool UsageGraphBuilder::VisitTemplateTemplateParmDecl(
    clang::TemplateTemplateParmDecl *param) {
  if (param->hasDefaultArgument())
    addTemplateNameUse(
        param, param->getDefaultArgument().getArgument().getAsTemplate());
  return true;
}

bool UsageGraphBuilder::VisitFriendDecl(clang::FriendDecl *friendDecl) {
  // `friend X;` needs X declared, `friend class X;` declares it itself.
  const clang::TypeSourceInfo *type = friendDecl->getFriendType();
  if (type == nullptr)
    return true;
  const auto *elaborated = type->getType()->getAs<clang::ElaboratedType>();
  if (elaborated != nullptr && elaborated->getKeyword() != clang::ETK_None)
    return true;
  addUse(asDecl(friendDecl->getDeclContext()), friendDecl);
  return true;
}

bool UsageGraphBuilder::VisitBindingDecl(clang::BindingDecl *binding) {
  // The variable that holds a tuple-like element is initialised by a call
  // of get<I>; no declaration context lists it, so the walk goes there.
  if (clang::VarDecl *holding = binding->getHoldingVar())
    TraverseDecl(holding);
  return true;
}

bool UsageGraphBuilder::VisitDecompositionDecl(
    clang::DecompositionDecl *decomposition) {
  // A tuple-like decomposition asks std::tuple_size<E> for its size without
  // leaving a reference to it.
  const auto bindings = decomposition->bindings();
  if (bindings.empty() || bindings.front()->getHoldingVar() == nullptr)
    return true;
  clang::ASTContext &context = decomposition->getASTContext();
  clang::NamespaceDecl *stdNamespace = nullptr;
  for (clang::NamedDecl *found :
       lookupExisting(context, context.getTranslationUnitDecl(), "std"))
    if ((stdNamespace = llvm::dyn_cast<clang::NamespaceDecl>(found)))
      break;
  if (stdNamespace == nullptr)
    return true;
  const clang::TemplateArgument argument(
      context.getCanonicalType(decomposition->getType().getNonReferenceType()));
  for (clang::NamedDecl *found :
       lookupExisting(context, stdNamespace, "tuple_size")) {
    auto *tupleSize = llvm::dyn_cast<clang::ClassTemplateDecl>(found);
    if (tupleSize == nullptr)
      continue;
    void *insertPosition = nullptr;
    addUse(decomposition,
           tupleSize->findSpecialization(argument, insertPosition));
  }
  return true;
}

} // namespace velmo::internal
