// Records which declaration uses which over the whole translation
// unit (system headers, implicit code and template instantiations included),
// and collects the roots: `main`, the declarations marked "velmo keep", and
// whatever runs or is named without a reference the graph could see (what
// the judge constructs, the program's replacements of the global allocation
// functions, which the library calls through a builtin). The walk, the roots
// and the links made after it are in usage_graph_builder.cpp, the visitors of
// declarations in usage_graph_declarations.cpp, those of expressions and
// written types in usage_graph_code.cpp, the roots that run unseen in
// usage_graph_unseen_roots.cpp, and what another judge may pick where this
// parse picked one declaration in usage_graph_candidates.cpp.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Basic/SourceManager.h"

#include "support/source_location.h"
#include "usage/optimizer_state.h"
#include "usage/template_parameter_names.h"

namespace velmo::internal {

/// An edge A -> B means: whenever A stays in the submission, B stays too.
/// All ends are canonical declarations.
class UsageGraphBuilder : public clang::RecursiveASTVisitor<UsageGraphBuilder> {
  using Base = clang::RecursiveASTVisitor<UsageGraphBuilder>;

public:
  UsageGraphBuilder(clang::SourceManager &sourceManager, OptimizerState &state)
      : sourceManager(sourceManager), state(state) {}

  bool shouldVisitImplicitCode() const { return true; }
  bool shouldVisitTemplateInstantiations() const { return true; }

  /// Walks the declaration with it as the source of the uses found inside.
  bool TraverseDecl(clang::Decl *decl);

  /// From now on no declaration is walked twice: with precompiled headers
  /// the walks of the program and of what it instantiated overlap.
  void walkEachDeclarationOnce() { walkOnce = true; }

  /// Walks what the parse made from precompiled templates.
  void traverseInstantiations(const std::vector<clang::Decl *> &made);

  /// Makes every written declaration of one macro invocation use the
  /// others: their text can only be removed together. Call after the walk.
  void linkMacroInvocations();

  /// Links each instantiation to what the dependent names of its
  /// template's parameter list stand for in it. Call after the walk.
  void linkDependentNames();

  bool VisitDecl(clang::Decl *decl);
  bool VisitValueDecl(clang::ValueDecl *decl);
  bool VisitVarDecl(clang::VarDecl *decl);
  bool VisitFunctionDecl(clang::FunctionDecl *function);
  bool VisitCXXMethodDecl(clang::CXXMethodDecl *method);
  bool VisitCXXConstructorDecl(clang::CXXConstructorDecl *constructor);
  bool VisitCXXDeductionGuideDecl(clang::CXXDeductionGuideDecl *guide);
  bool VisitFieldDecl(clang::FieldDecl *field);
  bool VisitCXXRecordDecl(clang::CXXRecordDecl *record);
  bool VisitClassTemplateSpecializationDecl(
      clang::ClassTemplateSpecializationDecl *spec);
  bool VisitClassTemplateDecl(clang::ClassTemplateDecl *classTemplate);
  bool VisitFunctionTemplateDecl(clang::FunctionTemplateDecl *functionTemplate);
  bool VisitTypeAliasTemplateDecl(clang::TypeAliasTemplateDecl *aliasTemplate);
  bool VisitVarTemplateDecl(clang::VarTemplateDecl *varTemplate);
  bool VisitVarTemplateSpecializationDecl(
      clang::VarTemplateSpecializationDecl *spec);
  bool VisitConceptDecl(clang::ConceptDecl *conceptDecl);
  bool VisitTypedefNameDecl(clang::TypedefNameDecl *typedefDecl);
  bool VisitTypeAliasDecl(clang::TypeAliasDecl *alias);
  bool VisitUsingDecl(clang::UsingDecl *usingDecl);
  bool VisitUsingShadowDecl(clang::UsingShadowDecl *shadow);
  bool VisitEnumDecl(clang::EnumDecl *enumDecl);
  bool VisitTemplateTypeParmDecl(clang::TemplateTypeParmDecl *param);
  bool VisitTemplateTemplateParmDecl(clang::TemplateTemplateParmDecl *param);
  bool VisitFriendDecl(clang::FriendDecl *friendDecl);
  bool VisitBindingDecl(clang::BindingDecl *binding);
  bool VisitDecompositionDecl(clang::DecompositionDecl *decomposition);

  bool VisitDeclRefExpr(clang::DeclRefExpr *expr);
  bool VisitMemberExpr(clang::MemberExpr *expr);
  bool VisitCallExpr(clang::CallExpr *expr);
  bool VisitCXXConstructExpr(clang::CXXConstructExpr *expr);
  bool VisitCXXInheritedCtorInitExpr(clang::CXXInheritedCtorInitExpr *expr);
  bool VisitCXXTemporaryObjectExpr(clang::CXXTemporaryObjectExpr *expr);
  bool VisitCXXNewExpr(clang::CXXNewExpr *expr);
  bool VisitCXXDeleteExpr(clang::CXXDeleteExpr *expr);
  bool VisitCXXScalarValueInitExpr(clang::CXXScalarValueInitExpr *expr);
  bool VisitUnaryExprOrTypeTraitExpr(clang::UnaryExprOrTypeTraitExpr *expr);
  bool VisitCXXTypeidExpr(clang::CXXTypeidExpr *expr);
  bool VisitExplicitCastExpr(clang::ExplicitCastExpr *expr);
  bool VisitLambdaExpr(clang::LambdaExpr *expr);
  bool VisitConceptSpecializationExpr(clang::ConceptSpecializationExpr *expr);
  bool VisitOverloadExpr(clang::OverloadExpr *expr);

  // Written types: every class, enumeration, alias and template spelled in
  // a declaration's text is used by that declaration.
  bool VisitTagTypeLoc(clang::TagTypeLoc typeLoc);
  bool VisitTypedefTypeLoc(clang::TypedefTypeLoc typeLoc);
  bool VisitUsingTypeLoc(clang::UsingTypeLoc typeLoc);
  bool VisitInjectedClassNameTypeLoc(clang::InjectedClassNameTypeLoc typeLoc);
  bool VisitAutoTypeLoc(clang::AutoTypeLoc typeLoc);
  bool VisitTemplateSpecializationTypeLoc(
      clang::TemplateSpecializationTypeLoc typeLoc);
  bool VisitDeducedTemplateSpecializationTypeLoc(
      clang::DeducedTemplateSpecializationTypeLoc typeLoc);

private:
  clang::Decl *currentDecl() const {
    return declStack.empty() ? nullptr : declStack.back();
  }
  void addUse(clang::Decl *from, clang::Decl *to);
  void addTypeUses(clang::Decl *from, const clang::Type *type);
  void addTypeUses(clang::Decl *from, clang::QualType type);
  void addTypeUses(clang::Decl *from, const clang::TypeSourceInfo *typeInfo);
  void addQualifierUses(clang::Decl *from,
                        const clang::NestedNameSpecifier *qualifier);
  void addTemplateNameUse(clang::Decl *from, clang::TemplateName name);
  /// Records the template that owns each parameter of the list. Variable
  /// templates, alias templates and concepts are no declaration contexts, so
  /// their parameters would otherwise count as the enclosing namespace's.
  void scopeParameters(clang::Decl *templateDecl,
                       const clang::TemplateParameterList *params);
  /// Records the declaration that owns each parameter of its outer template
  /// parameter lists.
  void scopeOuterParameters(clang::Decl *decl);
  /// The template a parameter belongs to.
  clang::Decl *templateOf(const clang::Decl *param) const;
  bool isInMainFile(clang::SourceLocation location) const;
  bool isWrittenInMainFile(const clang::Decl *decl) const;
  void searchMarkers(clang::Decl *decl, clang::Decl *parent);
  /// Keeps the constructors of a class that the judge constructs, as the
  /// class of a marked member is.
  void keepConstructors(const clang::CXXRecordDecl *record);
  /// Keeps what default-constructs a base or member of such a class.
  void keepDefaultConstruction(const clang::CXXRecordDecl *record);
  /// Keeps what the implicit or defaulted default constructor of the class
  /// runs.
  void keepImplicitConstruction(const clang::CXXRecordDecl *record);
  /// Keeps the program's replacement of a global allocation or deallocation
  /// function: the library calls them through a builtin that names none.
  void keepReplacedAllocation(clang::FunctionDecl *function);
  void registerMacroInvocations(clang::Decl *decl);
  /// Makes the declarations that another judge's overload resolution could
  /// pick in place of `decl` stay with it: those of its name in its scope,
  /// or in every written class of its class template.
  void linkCandidates(clang::NamedDecl *decl, clang::Decl *parent);
  /// Makes a template keep an explicit or partial specialization of it.
  void linkWrittenSpecializations(clang::Decl *decl);
  /// Makes a class keep its constructors and the special members it
  /// declares.
  void keepConstructorsAndSpecialMembers(clang::CXXRecordDecl *record);
  /// Keeps an explicit instantiation written in the program, and what it
  /// instantiates: a static member's initializer runs although nothing names
  /// it.
  void keepExplicitInstantiation(clang::Decl *decl);
  bool runsWithoutReference(const clang::VarDecl *var) const;
  void addInstantiation(
      clang::Decl *instantiation, const clang::TemplateParameterList *params,
      llvm::ArrayRef<clang::TemplateArgument> arguments,
      const clang::Expr *constraint = nullptr,
      const clang::ASTTemplateArgumentListInfo *writtenArguments = nullptr);
  /// Links a concept or variable template of the program to the
  /// declarations that the dependent names of its definition may stand for.
  void addConstraintNames(clang::Decl *templateDecl,
                          const clang::TemplateParameterList *params,
                          const clang::Expr *definition);

  /// An instantiation and what it was instantiated from, for
  /// linkDependentNames.
  struct Instantiation {
    clang::Decl *decl;
    const clang::TemplateParameterList *params;
    llvm::ArrayRef<clang::TemplateArgument> arguments;
    const clang::Expr *constraint;
    /// A partial specialization's arguments, whose dependent names its
    /// matching looked up.
    const clang::ASTTemplateArgumentListInfo *writtenArguments;
  };

  clang::SourceManager &sourceManager;
  OptimizerState &state;
  std::deque<clang::Decl *> declStack;
  /// Every declaration walked, once walks stop repeating themselves.
  std::unordered_set<clang::Decl *> walked;
  bool walkOnce = false;
  /// Written main-file declarations by the macro invocation that produced
  /// their first or last token.
  std::map<MacroInvocation, std::vector<clang::Decl *>> macroInvocationDecls;
  std::vector<Instantiation> instantiations;
  std::unordered_map<const clang::Decl *, clang::Decl *> templateOfParameter;
  /// Classes whose default construction is already kept.
  std::unordered_set<const clang::CXXRecordDecl *> constructionKept;
  /// Main-file declarations by name, the candidates of a dependent name that
  /// cannot be looked up.
  std::map<void *, std::vector<clang::NamedDecl *>> mainFileDeclsByName;
  /// The scopes and names whose candidates are linked already.
  std::set<std::pair<const void *, const void *>> linkedCandidateSets;
};

} // namespace velmo::internal
