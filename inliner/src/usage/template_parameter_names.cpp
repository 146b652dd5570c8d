#include "usage/template_parameter_names.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/SmallVector.h"

#include "usage/type_use_walker.h"

namespace velmo::internal {
namespace {

class DependentNameCollector
    : public clang::RecursiveASTVisitor<DependentNameCollector> {
public:
  explicit DependentNameCollector(std::vector<DependentName> &names)
      : names(names) {}

  bool VisitDependentScopeDeclRefExpr(clang::DependentScopeDeclRefExpr *expr) {
    names.push_back({expr->getQualifier(), expr->getDeclName()});
    return true;
  }

  bool
  VisitCXXDependentScopeMemberExpr(clang::CXXDependentScopeMemberExpr *expr) {
    // The object's type is not known here: the member is looked up by name.
    names.push_back({nullptr, expr->getMember()});
    return true;
  }

  bool VisitDependentNameTypeLoc(clang::DependentNameTypeLoc typeLoc) {
    const clang::DependentNameType *type = typeLoc.getTypePtr();
    names.push_back({type->getQualifier(), type->getIdentifier()});
    return true;
  }

  bool VisitDependentTemplateSpecializationTypeLoc(
      clang::DependentTemplateSpecializationTypeLoc typeLoc) {
    const clang::DependentTemplateSpecializationType *type =
        typeLoc.getTypePtr();
    names.push_back({type->getQualifier(), type->getIdentifier()});
    return true;
  }

private:
  std::vector<DependentName> &names;
};

/// The class that a template argument of type kind stands for, or null.
const clang::CXXRecordDecl *
recordOfArgument(const clang::TemplateArgument &argument) {
  if (argument.getKind() != clang::TemplateArgument::Type)
    return nullptr;
  return argument.getAsType()->getAsCXXRecordDecl();
}

/// Looks `name` up in the class and, as member lookup would, in its bases.
/// Returns false when some class on the way is incomplete or dependent.
bool lookUpMember(const clang::CXXRecordDecl *record,
                  clang::DeclarationName name,
                  llvm::function_ref<void(clang::Decl *)> use) {
  const clang::CXXRecordDecl *definition = record->getDefinition();
  if (definition == nullptr)
    return false;
  for (clang::NamedDecl *found : definition->lookup(name)) {
    use(found);
    use(found->getUnderlyingDecl());
  }
  bool complete = true;
  for (const clang::CXXBaseSpecifier &base : definition->bases()) {
    const clang::CXXRecordDecl *baseRecord =
        base.getType()->getAsCXXRecordDecl();
    complete = baseRecord != nullptr && lookUpMember(baseRecord, name, use) &&
               complete;
  }
  return complete;
}

bool collectRecordScopes(
    const clang::CXXRecordDecl *record,
    llvm::SmallPtrSetImpl<const clang::DeclContext *> &scopes);

/// The classes of a class template: its pattern and its written
/// specializations, with their bases. Returns false when a base is beyond
/// that (a dependent name).
bool collectTemplateScopes(
    const clang::ClassTemplateDecl *classTemplate,
    llvm::SmallPtrSetImpl<const clang::DeclContext *> &scopes) {
  classTemplate = classTemplate->getCanonicalDecl();
  bool known = collectRecordScopes(classTemplate->getTemplatedDecl(), scopes);
  for (const clang::ClassTemplateSpecializationDecl *spec :
       const_cast<clang::ClassTemplateDecl *>(classTemplate)
           ->specializations()) {
    if (spec->getTemplateSpecializationKind() ==
        clang::TSK_ExplicitSpecialization)
      known = collectRecordScopes(spec, scopes) && known;
  }
  llvm::SmallVector<clang::ClassTemplatePartialSpecializationDecl *, 4>
      partials;
  const_cast<clang::ClassTemplateDecl *>(classTemplate)
      ->getPartialSpecializations(partials);
  for (const clang::ClassTemplatePartialSpecializationDecl *partial : partials)
    known = collectRecordScopes(partial, scopes) && known;
  return known;
}

bool collectRecordScopes(
    const clang::CXXRecordDecl *record,
    llvm::SmallPtrSetImpl<const clang::DeclContext *> &scopes) {
  const clang::CXXRecordDecl *definition =
      record != nullptr ? record->getDefinition() : nullptr;
  if (definition == nullptr)
    return true;
  if (!scopes.insert(definition->getPrimaryContext()).second)
    return true;
  bool known = true;
  for (const clang::CXXBaseSpecifier &base : definition->bases()) {
    const clang::Type *type = base.getType().getTypePtr();
    if (const auto *spec = type->getAs<clang::TemplateSpecializationType>()) {
      if (const auto *baseTemplate =
              llvm::dyn_cast_or_null<clang::ClassTemplateDecl>(
                  spec->getTemplateName().getAsTemplateDecl())) {
        known = collectTemplateScopes(baseTemplate, scopes) && known;
        continue;
      }
    }
    if (const clang::CXXRecordDecl *baseRecord = type->getAsCXXRecordDecl()) {
      known = collectRecordScopes(baseRecord, scopes) && known;
      continue;
    }
    known = false;
  }
  return known;
}

/// The classes that template arguments name, with their bases; for a class
/// template specialization also the classes of its template.
void collectArgumentScopes(
    llvm::ArrayRef<clang::TemplateArgument> arguments,
    llvm::SmallPtrSetImpl<const clang::DeclContext *> &scopes) {
  std::vector<clang::Decl *> named;
  auto use = [&named](clang::Decl *decl) {
    if (decl != nullptr)
      named.push_back(decl);
  };
  TypeUseWalker walker(use);
  for (const clang::TemplateArgument &argument : arguments)
    walker.walkArgument(argument);
  for (clang::Decl *decl : named) {
    if (const auto *spec =
            llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl))
      collectTemplateScopes(spec->getSpecializedTemplate(), scopes);
    if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl))
      collectRecordScopes(record, scopes);
    if (const auto *classTemplate =
            llvm::dyn_cast<clang::ClassTemplateDecl>(decl))
      collectTemplateScopes(classTemplate, scopes);
  }
}

} // namespace

std::vector<DependentName> collectDependentNames(
    const clang::TemplateParameterList *params, const clang::Expr *constraint,
    const clang::ASTTemplateArgumentListInfo *writtenArguments) {
  std::vector<DependentName> names;
  DependentNameCollector collector(names);
  if (params != nullptr) {
    for (clang::NamedDecl *param : *params)
      collector.TraverseDecl(param);
    if (const clang::Expr *clause = params->getRequiresClause())
      collector.TraverseStmt(const_cast<clang::Expr *>(clause));
  }
  if (constraint != nullptr)
    collector.TraverseStmt(const_cast<clang::Expr *>(constraint));
  if (writtenArguments != nullptr) {
    for (const clang::TemplateArgumentLoc &argument :
         writtenArguments->arguments())
      collector.TraverseTemplateArgumentLoc(argument);
  }
  return names;
}

void resolveDependentName(const DependentName &dependent,
                          const clang::TemplateParameterList *params,
                          llvm::ArrayRef<clang::TemplateArgument> arguments,
                          llvm::ArrayRef<clang::NamedDecl *> declsWithName,
                          bool ownerInMainFile,
                          llvm::function_ref<void(clang::Decl *)> use) {
  const clang::NestedNameSpecifier *qualifier = dependent.qualifier;
  const clang::Type *qualifierType =
      qualifier != nullptr && qualifier->getPrefix() == nullptr
          ? qualifier->getAsType()
          : nullptr;
  const auto *param = qualifierType != nullptr
                          ? qualifierType->getAs<clang::TemplateTypeParmType>()
                          : nullptr;
  if (param != nullptr && params != nullptr &&
      param->getDepth() == params->getDepth() &&
      param->getIndex() < arguments.size()) {
    const clang::CXXRecordDecl *record =
        recordOfArgument(arguments[param->getIndex()]);
    if (record != nullptr && lookUpMember(record, dependent.name, use))
      return;
  }
  // Otherwise the candidates are the members of the classes the qualifier
  // can stand for: those of a class template it names, and those the
  // arguments name, with their bases.
  llvm::SmallPtrSet<const clang::DeclContext *, 8> scopes;
  bool known = false;
  if (qualifierType != nullptr && param == nullptr) {
    if (const auto *spec =
            qualifierType->getAs<clang::TemplateSpecializationType>()) {
      if (const auto *classTemplate =
              llvm::dyn_cast_or_null<clang::ClassTemplateDecl>(
                  spec->getTemplateName().getAsTemplateDecl()))
        known = collectTemplateScopes(classTemplate, scopes);
    }
  }
  if (!known) {
    collectArgumentScopes(arguments, scopes);
    // The program's own templates may reach further than the arguments
    // (`typename T::Inner` and its members): every candidate stays. The
    // library's cannot name the program's code except through them.
    if (ownerInMainFile) {
      for (clang::NamedDecl *candidate : declsWithName)
        use(candidate);
      return;
    }
  }
  for (clang::NamedDecl *candidate : declsWithName) {
    if (scopes.count(candidate->getDeclContext()->getPrimaryContext()) != 0)
      use(candidate);
  }
}

} // namespace velmo::internal
