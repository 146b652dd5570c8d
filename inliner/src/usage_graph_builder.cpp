#include "usage_graph_builder.h"

#include <set>
#include <string_view>

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprConcepts.h"
#include "clang/AST/RawCommentList.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallPtrSet.h"

#include "decl_location_indexer.h"

namespace velmo::internal {
namespace {

constexpr std::string_view keepMarker = "velmo keep";
constexpr std::string_view conceptMarker = "velmo concept";

/// One walk over a type: every class, enumeration, typedef and template that
/// the type names, through sugar, pointers, references, arrays, function
/// signatures and template arguments. Each type is expanded once per walk.
class TypeUseWalker {
public:
  explicit TypeUseWalker(llvm::function_ref<void(clang::Decl *)> use)
      : use(use) {}

  void walk(clang::QualType type) { walk(type.getTypePtrOrNull()); }

  void walk(const clang::Type *type) {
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
    } else if (const auto *function =
                   llvm::dyn_cast<clang::FunctionType>(type)) {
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
    } else if (const auto *adjusted =
                   llvm::dyn_cast<clang::AdjustedType>(type)) {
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

  void walkArgument(const clang::TemplateArgument &argument) {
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

private:
  void walkSpecialization(const clang::TemplateSpecializationType *spec) {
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

  void useTemplateName(clang::TemplateName name) {
    use(name.getAsTemplateDecl());
    if (clang::UsingShadowDecl *shadow = name.getAsUsingShadowDecl())
      use(shadow);
  }

  llvm::function_ref<void(clang::Decl *)> use;
  llvm::SmallPtrSet<const clang::Type *, 16> seenTypes;
};

bool isFunction(const clang::Decl *decl) {
  return decl != nullptr && llvm::isa<clang::FunctionDecl>(decl);
}

/// The declaration that a declaration context is.
clang::Decl *asDecl(clang::DeclContext *context) {
  return context == nullptr ? nullptr
                            : clang::Decl::castFromDeclContext(context);
}

bool isTemplateParameter(const clang::Decl *decl) {
  return llvm::isa<clang::TemplateTypeParmDecl, clang::NonTypeTemplateParmDecl,
                   clang::TemplateTemplateParmDecl>(decl);
}

/// Declarations that the remover never takes out on their own: they stay as
/// long as the declaration around them does, so what they name must stay too.
bool staysWithParent(const clang::Decl *decl) {
  return llvm::isa<clang::StaticAssertDecl, clang::ConceptDecl,
                   clang::FileScopeAsmDecl, clang::UsingEnumDecl>(decl) ||
         isTemplateParameter(decl);
}

} // namespace

bool UsageGraphBuilder::TraverseDecl(clang::Decl *decl) {
  declStack.push_back(decl);
  const bool result = Base::TraverseDecl(decl);
  declStack.pop_back();
  return result;
}

void UsageGraphBuilder::addUse(clang::Decl *from, clang::Decl *to) {
  if (from == nullptr || to == nullptr)
    return;
  from = from->getCanonicalDecl();
  to = to->getCanonicalDecl();
  if (from == to)
    return;
  state.uses[from].insert(to);
}

void UsageGraphBuilder::addTypeUses(clang::Decl *from,
                                    const clang::Type *type) {
  if (from == nullptr || type == nullptr)
    return;
  auto use = [this, from](clang::Decl *to) { addUse(from, to); };
  TypeUseWalker walker(use);
  walker.walk(type);
}

void UsageGraphBuilder::addTypeUses(clang::Decl *from, clang::QualType type) {
  addTypeUses(from, type.getTypePtrOrNull());
}

void UsageGraphBuilder::addTypeUses(clang::Decl *from,
                                    const clang::TypeSourceInfo *typeInfo) {
  if (typeInfo != nullptr)
    addTypeUses(from, typeInfo->getType());
}

void UsageGraphBuilder::addQualifierUses(
    clang::Decl *from, const clang::NestedNameSpecifier *qualifier) {
  for (; qualifier != nullptr; qualifier = qualifier->getPrefix())
    addTypeUses(from, qualifier->getAsType());
}

void UsageGraphBuilder::addTemplateNameUse(clang::Decl *from,
                                           clang::TemplateName name) {
  addUse(from, name.getAsTemplateDecl());
  addUse(from, name.getAsUsingShadowDecl());
}

bool UsageGraphBuilder::isInMainFile(clang::SourceLocation location) const {
  return location.isValid() && sourceManager.isInMainFile(location);
}

bool UsageGraphBuilder::isWrittenInMainFile(const clang::Decl *decl) const {
  return isInMainFile(decl->getBeginLoc()) &&
         findIndexedDecl(state, decl) == decl;
}

bool UsageGraphBuilder::VisitDecl(clang::Decl *decl) {
  clang::Decl *parent = asDecl(decl->getDeclContext());
  if (parent != nullptr && !isFunction(parent))
    addUse(decl, parent);
  if (parent != nullptr && staysWithParent(decl))
    addUse(isTemplateParameter(decl) ? asDecl(decl->getLexicalDeclContext())
                                     : parent,
           decl);

  if (!isInMainFile(decl->getSourceRange().getBegin()))
    return true;
  addUse(decl, findIndexedDecl(state, decl));
  if (findIndexedDecl(state, decl) != decl)
    return true;

  registerMacroInvocations(decl);
  if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl)) {
    // Only what other code can name: not locals, parameters or template
    // parameters, which a skipped branch could not reach.
    const clang::IdentifierInfo *name = named->getIdentifier();
    if (name != nullptr && !isFunction(parent) && !isTemplateParameter(decl) &&
        !llvm::isa<clang::ParmVarDecl>(decl) &&
        state.namesInKeptBranches.count(name->getName().str()) != 0)
      state.declsToKeep.insert(decl);
  }
  searchMarkers(decl, parent);
  return true;
}

void UsageGraphBuilder::searchMarkers(clang::Decl *decl, clang::Decl *parent) {
  clang::ASTContext &context = decl->getASTContext();
  const clang::RawComment *comment = context.getRawCommentForDeclNoCache(decl);
  if (comment == nullptr)
    return;
  bool beginInvalid = false;
  bool endInvalid = false;
  const char *begin = sourceManager.getCharacterData(
      comment->getSourceRange().getBegin(), &beginInvalid);
  const char *end = sourceManager.getCharacterData(
      comment->getSourceRange().getEnd(), &endInvalid);
  if (begin == nullptr || end == nullptr || beginInvalid || endInvalid ||
      end < begin)
    return;
  const std::string_view text(begin, static_cast<std::size_t>(end - begin) + 1);
  if (text.find(keepMarker) != std::string_view::npos)
    state.declsToKeep.insert(decl);
  if (parent != nullptr && text.find(conceptMarker) != std::string_view::npos)
    addUse(parent, decl);
}

void UsageGraphBuilder::registerMacroInvocations(clang::Decl *decl) {
  if (decl->isImplicit())
    return;
  const clang::SourceRange range = decl->getSourceRange();
  std::set<std::pair<unsigned, unsigned>> invocations;
  for (clang::SourceLocation location : {range.getBegin(), range.getEnd()}) {
    if (!location.isMacroID())
      continue;
    const clang::CharSourceRange expansion =
        sourceManager.getExpansionRange(location);
    invocations.emplace(expansion.getBegin().getRawEncoding(),
                        expansion.getEnd().getRawEncoding());
  }
  for (const auto &invocation : invocations)
    macroInvocationDecls[invocation].push_back(decl);
}

void UsageGraphBuilder::linkMacroInvocations() {
  for (const auto &[invocation, decls] : macroInvocationDecls) {
    if (decls.size() < 2)
      continue;
    // Declarators of one statement whose names are written in the file are
    // cut one by one without touching the macro, so they need no link.
    bool separableDeclarators = true;
    for (const clang::Decl *decl : decls) {
      separableDeclarators =
          separableDeclarators &&
          llvm::isa<clang::VarDecl, clang::FieldDecl, clang::TypedefDecl>(
              decl) &&
          decl->getLocation().isFileID() &&
          getExpansionStart(sourceManager, decl) ==
              getExpansionStart(sourceManager, decls.front());
    }
    if (separableDeclarators)
      continue;
    for (std::size_t i = 0; i < decls.size(); ++i)
      addUse(decls[i], decls[(i + 1) % decls.size()]);
  }
}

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
  addUse(function, function->getDescribedFunctionTemplate());
  if (function->getTemplatedKind() == clang::FunctionDecl::TK_FunctionTemplate)
    return true;

  if (const clang::FunctionTemplateSpecializationInfo *info =
          function->getTemplateSpecializationInfo()) {
    addUse(function, info->getTemplate()->getTemplatedDecl());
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
  addUse(aliasTemplate, aliasTemplate->getInstantiatedFromMemberTemplate());
  addUse(aliasTemplate, aliasTemplate->getTemplatedDecl());
  return true;
}

bool UsageGraphBuilder::VisitVarTemplateDecl(
    clang::VarTemplateDecl *varTemplate) {
  addUse(varTemplate, varTemplate->getInstantiatedFromMemberTemplate());
  addUse(varTemplate, varTemplate->getTemplatedDecl());
  return true;
}

bool UsageGraphBuilder::VisitVarTemplateSpecializationDecl(
    clang::VarTemplateSpecializationDecl *spec) {
  const auto specialized = spec->getSpecializedTemplateOrPartial();
  addUse(spec, specialized.dyn_cast<clang::VarTemplateDecl *>());
  addUse(spec,
         specialized.dyn_cast<clang::VarTemplatePartialSpecializationDecl *>());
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
    addTypeUses(asDecl(param->getLexicalDeclContext()),
                param->getDefaultArgument());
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

bool UsageGraphBuilder::VisitDeclRefExpr(clang::DeclRefExpr *expr) {
  addUse(currentDecl(), expr->getFoundDecl());
  addQualifierUses(currentDecl(), expr->getQualifier());
  return true;
}

bool UsageGraphBuilder::VisitMemberExpr(clang::MemberExpr *expr) {
  addUse(currentDecl(), expr->getFoundDecl().getDecl());
  addQualifierUses(currentDecl(), expr->getQualifier());
  return true;
}

bool UsageGraphBuilder::VisitCallExpr(clang::CallExpr *expr) {
  const clang::Expr *callee = expr->getCallee();
  if (callee == nullptr || llvm::isa<clang::CXXDependentScopeMemberExpr,
                                     clang::UnresolvedMemberExpr>(callee))
    return true;
  addUse(currentDecl(), expr->getCalleeDecl());
  return true;
}

bool UsageGraphBuilder::VisitCXXConstructExpr(clang::CXXConstructExpr *expr) {
  addUse(currentDecl(), expr->getConstructor());
  return true;
}

bool UsageGraphBuilder::VisitCXXInheritedCtorInitExpr(
    clang::CXXInheritedCtorInitExpr *expr) {
  addUse(currentDecl(), expr->getConstructor());
  return true;
}

bool UsageGraphBuilder::VisitCXXTemporaryObjectExpr(
    clang::CXXTemporaryObjectExpr *expr) {
  addTypeUses(currentDecl(), expr->getTypeSourceInfo());
  return true;
}

bool UsageGraphBuilder::VisitCXXNewExpr(clang::CXXNewExpr *expr) {
  addTypeUses(currentDecl(), expr->getAllocatedType());
  // A class's own allocation functions are called without being named.
  addUse(currentDecl(), expr->getOperatorNew());
  addUse(currentDecl(), expr->getOperatorDelete());
  return true;
}

bool UsageGraphBuilder::VisitCXXDeleteExpr(clang::CXXDeleteExpr *expr) {
  addUse(currentDecl(), expr->getOperatorDelete());
  addTypeUses(currentDecl(), expr->getDestroyedType());
  return true;
}

bool UsageGraphBuilder::VisitCXXScalarValueInitExpr(
    clang::CXXScalarValueInitExpr *expr) {
  addTypeUses(currentDecl(), expr->getTypeSourceInfo());
  return true;
}

bool UsageGraphBuilder::VisitUnaryExprOrTypeTraitExpr(
    clang::UnaryExprOrTypeTraitExpr *expr) {
  if (expr->isArgumentType())
    addTypeUses(currentDecl(), expr->getArgumentType());
  return true;
}

bool UsageGraphBuilder::VisitCXXTypeidExpr(clang::CXXTypeidExpr *expr) {
  if (expr->isTypeOperand())
    addTypeUses(currentDecl(), expr->getTypeOperandSourceInfo());
  return true;
}

bool UsageGraphBuilder::VisitExplicitCastExpr(clang::ExplicitCastExpr *expr) {
  addTypeUses(currentDecl(), expr->getTypeInfoAsWritten());
  return true;
}

bool UsageGraphBuilder::VisitLambdaExpr(clang::LambdaExpr *expr) {
  addUse(currentDecl(), expr->getCallOperator());
  return true;
}

bool UsageGraphBuilder::VisitConceptSpecializationExpr(
    clang::ConceptSpecializationExpr *expr) {
  addUse(currentDecl(), expr->getNamedConcept());
  return true;
}

bool UsageGraphBuilder::VisitTagTypeLoc(clang::TagTypeLoc typeLoc) {
  addUse(currentDecl(), typeLoc.getDecl());
  return true;
}

bool UsageGraphBuilder::VisitTypedefTypeLoc(clang::TypedefTypeLoc typeLoc) {
  addUse(currentDecl(), typeLoc.getTypedefNameDecl());
  return true;
}

bool UsageGraphBuilder::VisitUsingTypeLoc(clang::UsingTypeLoc typeLoc) {
  addUse(currentDecl(), typeLoc.getTypePtr()->getFoundDecl());
  addTypeUses(currentDecl(), typeLoc.getTypePtr()->getUnderlyingType());
  return true;
}

bool UsageGraphBuilder::VisitInjectedClassNameTypeLoc(
    clang::InjectedClassNameTypeLoc typeLoc) {
  addUse(currentDecl(), typeLoc.getDecl());
  return true;
}

bool UsageGraphBuilder::VisitTemplateSpecializationTypeLoc(
    clang::TemplateSpecializationTypeLoc typeLoc) {
  addTypeUses(currentDecl(), typeLoc.getTypePtr());
  return true;
}

bool UsageGraphBuilder::VisitDeducedTemplateSpecializationTypeLoc(
    clang::DeducedTemplateSpecializationTypeLoc typeLoc) {
  addTemplateNameUse(currentDecl(), typeLoc.getTypePtr()->getTemplateName());
  return true;
}

} // namespace velmo::internal
