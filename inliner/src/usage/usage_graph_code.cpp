// The usage graph's visitors of code: expressions and written types, each
// a use by the declaration being walked.
#include "usage/usage_graph_builder.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprConcepts.h"

namespace velmo::internal {
namespace {

/// The function template specialization that a reference names, or null.
/// Lookup found the template; the specialization's body is what runs, and
/// the names it resolved (an overload chosen for the arguments) are known
/// only there.
clang::FunctionDecl *namedSpecialization(clang::ValueDecl *named) {
  auto *function = llvm::dyn_cast_or_null<clang::FunctionDecl>(named);
  return function != nullptr && function->getPrimaryTemplate() != nullptr
             ? function
             : nullptr;
}

} // namespace

bool UsageGraphBuilder::VisitDeclRefExpr(clang::DeclRefExpr *expr) {
  addUse(currentDecl(), expr->getFoundDecl());
  addUse(currentDecl(), namedSpecialization(expr->getDecl()));
  addQualifierUses(currentDecl(), expr->getQualifier());
  return true;
}

bool UsageGraphBuilder::VisitMemberExpr(clang::MemberExpr *expr) {
  addUse(currentDecl(), expr->getFoundDecl().getDecl());
  addUse(currentDecl(), namedSpecialization(expr->getMemberDecl()));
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
  clang::ConceptDecl *conceptDecl = expr->getNamedConcept();
  addUse(currentDecl(), conceptDecl);
  // Checking the concept looks the dependent names of its definition up in
  // the arguments, and the expression keeps only the outcome.
  if (conceptDecl != nullptr && !expr->isValueDependent())
    addInstantiation(currentDecl(), conceptDecl->getTemplateParameters(),
                     expr->getTemplateArguments(),
                     conceptDecl->getConstraintExpr());
  return true;
}

bool UsageGraphBuilder::VisitOverloadExpr(clang::OverloadExpr *expr) {
  // A name still to be resolved in a template: the instantiations choose
  // among the candidates, but the pattern needs them declared (a qualified
  // name, a template-id), and a default template argument or a template
  // parameter's type is never visited as instantiated. Every candidate
  // stays.
  for (clang::NamedDecl *candidate : expr->decls()) {
    addUse(currentDecl(), candidate);
    addUse(currentDecl(), candidate->getUnderlyingDecl());
  }
  addQualifierUses(currentDecl(), expr->getQualifier());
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

bool UsageGraphBuilder::VisitAutoTypeLoc(clang::AutoTypeLoc typeLoc) {
  // `Quick auto x`: the concept is named in the type alone.
  addUse(currentDecl(), typeLoc.getTypePtr()->getTypeConstraintConcept());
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
