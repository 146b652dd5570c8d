// Roots that run without any reference in the program: the judge constructs
// the class whose method it calls, and the library allocates through
// `__builtin_operator_new`, which reaches the program's replacement of the
// global allocation functions at link time only. An explicit instantiation
// written in the program instantiates what nothing may name, such as a static
// member whose initializer runs at start-up.
#include "usage/usage_graph_builder.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"

namespace velmo::internal {
namespace {

const clang::CXXRecordDecl *classOf(const clang::ASTContext &context,
                                    clang::QualType type) {
  return context.getBaseElementType(type)->getAsCXXRecordDecl();
}

/// The forms the standard lets a program replace: the size (or pointer),
/// then for deallocation an optional size, then an optional alignment, then
/// an optional `const std::nothrow_t &` unless a size came second. Not
/// clang's own test, which counts sized deallocation only where its
/// language options enable it, while g++ enables it from C++14 and
/// libstdc++ then calls it.
bool isReplaceableAllocation(const clang::FunctionDecl *function) {
  const clang::OverloadedOperatorKind kind = function->getOverloadedOperator();
  const bool deallocation =
      kind == clang::OO_Delete || kind == clang::OO_Array_Delete;
  if ((!deallocation && kind != clang::OO_New && kind != clang::OO_Array_New) ||
      !function->getDeclContext()->getRedeclContext()->isTranslationUnit() ||
      function->isVariadic() || function->getNumParams() == 0)
    return false;
  const clang::ASTContext &context = function->getASTContext();
  unsigned next = 1;
  auto nextType = [&] {
    return next < function->getNumParams()
               ? function->getParamDecl(next)->getType()
               : clang::QualType();
  };
  bool sized = false;
  if (deallocation && !nextType().isNull() &&
      context.hasSameType(nextType(), context.getSizeType())) {
    sized = true;
    ++next;
  }
  if (!nextType().isNull() && nextType()->isAlignValT())
    ++next;
  if (!sized && !nextType().isNull() && nextType()->isReferenceType()) {
    const clang::QualType tag = nextType()->getPointeeType();
    if (tag.getCVRQualifiers() == clang::Qualifiers::Const && tag->isNothrowT())
      ++next;
  }
  return next == function->getNumParams();
}

/// Whether the class is default-constructed by code the compiler writes (no
/// constructor of the program's, or a defaulted one), which a parse that
/// never constructs the class leaves without a body to walk.
bool constructsByDefaultedCode(const clang::CXXRecordDecl *record) {
  if (!record->hasUserDeclaredConstructor())
    return true;
  for (const clang::CXXConstructorDecl *constructor : record->ctors()) {
    if (constructor->isDefaultConstructor() && constructor->isDefaulted())
      return true;
  }
  return false;
}

} // namespace

void UsageGraphBuilder::keepConstructors(const clang::CXXRecordDecl *record) {
  if (record == nullptr)
    return;
  // Every constructor: the judge may pick any of them. The destructor stays
  // with the class already.
  for (clang::Decl *member : record->decls()) {
    if (const auto *functionTemplate =
            llvm::dyn_cast<clang::FunctionTemplateDecl>(member))
      member = functionTemplate->getTemplatedDecl();
    if (llvm::isa<clang::CXXConstructorDecl>(member))
      state.declsToKeep.insert(member);
  }
  if (constructsByDefaultedCode(record))
    keepImplicitConstruction(record);
}

void UsageGraphBuilder::keepDefaultConstruction(
    const clang::CXXRecordDecl *record) {
  if (record == nullptr || !record->hasDefinition())
    return;
  record = record->getDefinition();
  if (!constructionKept.insert(record).second)
    return;
  for (clang::CXXConstructorDecl *constructor : record->ctors()) {
    if (constructor->isDefaultConstructor())
      state.declsToKeep.insert(constructor);
  }
  if (constructsByDefaultedCode(record))
    keepImplicitConstruction(record);
}

void UsageGraphBuilder::keepImplicitConstruction(
    const clang::CXXRecordDecl *record) {
  // What that code runs: the default constructors of the bases and members
  // (a member's own initialiser stays with the member).
  if (!record->hasDefinition())
    return;
  record = record->getDefinition();
  const clang::ASTContext &context = record->getASTContext();
  for (const clang::CXXBaseSpecifier &base : record->bases())
    keepDefaultConstruction(classOf(context, base.getType()));
  for (const clang::FieldDecl *field : record->fields()) {
    if (!field->hasInClassInitializer())
      keepDefaultConstruction(classOf(context, field->getType()));
  }
}

void UsageGraphBuilder::keepReplacedAllocation(clang::FunctionDecl *function) {
  if (isReplaceableAllocation(function) &&
      isInMainFile(function->getBeginLoc()))
    state.declsToKeep.insert(function);
}

void UsageGraphBuilder::keepExplicitInstantiation(clang::Decl *decl) {
  clang::TemplateSpecializationKind kind = clang::TSK_Undeclared;
  clang::SourceLocation written;
  if (auto *spec =
          llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(decl)) {
    kind = spec->getSpecializationKind();
    written = spec->getTemplateKeywordLoc();
  } else if (auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
    kind = function->getTemplateSpecializationKind();
    written = function->getPointOfInstantiation();
  } else {
    return;
  }
  if ((kind != clang::TSK_ExplicitInstantiationDefinition &&
       kind != clang::TSK_ExplicitInstantiationDeclaration) ||
      !isInMainFile(written))
    return;
  state.declsToKeep.insert(decl);
  // A definition instantiates every member of the class; a declaration
  // (`extern template`) only needs the template.
  auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl);
  if (record == nullptr || kind != clang::TSK_ExplicitInstantiationDefinition)
    return;
  for (clang::Decl *member : record->decls())
    addUse(record, member);
}

} // namespace velmo::internal
