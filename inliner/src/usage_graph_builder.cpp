/*
 * Builds a graph of which declaration needs which by walking clang's AST: edges go into
 * state.uses, and declarations that must stay whatever the edges say go into state.declsToKeep.
 * Visitors of declarations hang edges on the declaration itself, while visitors of expressions and
 * written types charge them to currentDecl(). Two kinds of link need tables that the walk is still
 * filling, so macro invocations and template instantiations are only collected on the way.
 * linkMacroInvocations and linkDependentNames turn those tables into edges and therefore have to
 * run after the traversal.
 */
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

#include "decl_location_indexer.h"
#include "type_use_walker.h"

namespace velmo::internal {
namespace {

// Text looked for in the comment attached to a declaration. This one keeps the declaration
// unconditionally, whether or not its parent stays.
constexpr std::string_view keepMarker = "velmo keep";
// A weaker marker: it only ties the declaration to the one around it, so the two can still go
// together.
constexpr std::string_view conceptMarker = "velmo concept";

// Null is accepted because asDecl gives null for a declaration without a context, such as the
// translation unit.
bool isFunction(const clang::Decl *decl) {
  return decl != nullptr && llvm::isa<clang::FunctionDecl>(decl);
}

/// The declaration that a declaration context is.
clang::Decl *asDecl(clang::DeclContext *context) {
  // A DeclContext is a secondary base of classes such as FunctionDecl, so the cast has to adjust
  // the address according to the kind stored in the context. It reads that kind, hence the null
  // test first.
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
  // For example, with `static_assert(limit > 0)` in a class, VisitDecl adds class -> assertion and
  // the assertion's expression adds assertion -> limit. Without the first edge nothing would lead
  // to `limit`, because no code refers to an assertion.
  return llvm::isa<clang::StaticAssertDecl, clang::FileScopeAsmDecl,
                   clang::UsingEnumDecl>(decl) ||
         isTemplateParameter(decl);
}

/// The declarations of a name in a context, without adding the name to
/// clang's identifier table when the program never spelled it: the table's
/// arena belongs to clang, and an allocation made from this module's
/// sanitizer-instrumented copy of the arena's inline code poisons the rest of
/// a new slab, which clang's own code then fills without unpoisoning.
clang::DeclContextLookupResult lookupExisting(clang::ASTContext &context,
                                              clang::DeclContext *scope,
                                              llvm::StringRef name) {
  const auto found = context.Idents.find(name);
  // A name missing from the table was never spelled, so nothing can be declared under it. The
  // empty result makes the callers' loops run zero times.
  if (found == context.Idents.end())
    return {};
  return scope->lookup(found->getValue());
}

} // namespace

// Tracks which declaration is being walked. The result is held until after the pop because an
// aborted walk must unwind the stack too; a stale entry would receive the uses of whatever comes
// next.
bool UsageGraphBuilder::TraverseDecl(clang::Decl *decl) {
  declStack.push_back(decl);
  const bool result = Base::TraverseDecl(decl);
  declStack.pop_back();
  return result;
}

// Records that `to` must stay if `from` does. Null on either side is ignored, which lets the
// visitors pass on getters that return null for "none" without testing them first.
void UsageGraphBuilder::addUse(clang::Decl *from, clang::Decl *to) {
  if (from == nullptr || to == nullptr)
    return;
  // All redeclarations share one node: for `struct S;` followed by `struct S { int a; };`, edges
  // added through either meet at the first declaration. The self-edge test comes after this step,
  // so a definition using its own forward declaration, or a recursive call, adds nothing.
  from = from->getCanonicalDecl();
  to = to->getCanonicalDecl();
  if (from == to)
    return;
  state.uses[from].insert(to);
}

// The other two overloads end here, so a type is taken apart by the walker in one place only.
void UsageGraphBuilder::addTypeUses(clang::Decl *from,
                                    const clang::Type *type) {
  if (from == nullptr || type == nullptr)
    return;
  auto use = [this, from](clang::Decl *to) { addUse(from, to); };
  TypeUseWalker walker(use);
  walker.walk(type);
}

// A null QualType is legal input, for instance the destroyed type of a `delete` whose operand type
// is still dependent; getTypePtr() would assert on it.
void UsageGraphBuilder::addTypeUses(clang::Decl *from, clang::QualType type) {
  addTypeUses(from, type.getTypePtrOrNull());
}

void UsageGraphBuilder::addTypeUses(clang::Decl *from,
                                    const clang::TypeSourceInfo *typeInfo) {
  if (typeInfo != nullptr)
    addTypeUses(from, typeInfo->getType());
}

// Goes from the innermost qualifier outwards: for `ns::Outer::Inner::x` it meets Inner, Outer,
// then ns. A namespace has no type and adds nothing here; it is reached through the parent edges
// of VisitDecl instead.
void UsageGraphBuilder::addQualifierUses(
    clang::Decl *from, const clang::NestedNameSpecifier *qualifier) {
  for (; qualifier != nullptr; qualifier = qualifier->getPrefix())
    addTypeUses(from, qualifier->getAsType());
}

// A template named through a using-declaration needs both the template and the shadow that made
// the name visible. Either getter may give null, for example when the name is still dependent.
void UsageGraphBuilder::addTemplateNameUse(clang::Decl *from,
                                           clang::TemplateName name) {
  addUse(from, name.getAsTemplateDecl());
  addUse(from, name.getAsUsingShadowDecl());
}

// An invalid location, as implicit declarations can have, counts as outside the main file.
bool UsageGraphBuilder::isInMainFile(clang::SourceLocation location) const {
  return location.isValid() && sourceManager.isInMainFile(location);
}

// The location alone is not enough: an instantiation carries the source locations of its pattern.
// The index settles which declaration stands for that piece of text.
bool UsageGraphBuilder::isWrittenInMainFile(const clang::Decl *decl) const {
  return isInMainFile(decl->getBeginLoc()) &&
         findIndexedDecl(state, decl) == decl;
}

// Alias templates, variable templates and concepts are not declaration contexts, so their
// parameters cannot lead back to them. The owner is noted when the template is visited, which
// comes before the walk reaches its parameters; templateOf then finds it.
void UsageGraphBuilder::scopeParameters(
    clang::Decl *templateDecl, const clang::TemplateParameterList *params) {
  if (params == nullptr)
    return;
  for (const clang::NamedDecl *param : *params)
    templateOfParameter[param] = templateDecl;
}

// For parameters that scopeParameters did not register, such as those of class and function
// templates, the lexical context of the parameter serves as the owner.
clang::Decl *UsageGraphBuilder::templateOf(const clang::Decl *param) const {
  const auto found = templateOfParameter.find(param);
  if (found != templateOfParameter.end())
    return found->second;
  const clang::DeclContext *context = param->getLexicalDeclContext();
  return context == nullptr ? nullptr
                            : clang::Decl::castFromDeclContext(context);
}

// Runs for a declaration of any kind, ahead of its more specific visitors. The edges to and from
// the parent are made for headers as well; the tables and markers further down concern only
// declarations that the index attributes to the main file.
bool UsageGraphBuilder::VisitDecl(clang::Decl *decl) {
  clang::Decl *parent = asDecl(decl->getDeclContext());
  // Keeping a member keeps its class, and keeping that keeps the namespace. Locals and parameters
  // are left out here; VisitValueDecl links them in the other direction, from the function.
  if (parent != nullptr && !isFunction(parent))
    addUse(decl, parent);
  // A template parameter hangs from its template rather than from the parent. The parent may be a
  // whole namespace, which would then keep everything a default argument names even after the
  // template is gone.
  if (parent != nullptr && staysWithParent(decl))
    addUse(isTemplateParameter(decl) ? templateOf(decl) : parent, decl);

  if (!isInMainFile(decl->getSourceRange().getBegin()))
    return true;
  // Links an instantiation to the declaration written at its place; for the written one itself
  // this is a self-edge and is dropped.
  addUse(decl, findIndexedDecl(state, decl));
  // Stops the bookkeeping for this declaration only. Returning false from a visitor would end the
  // entire traversal, which is why every visitor here returns true.
  if (findIndexedDecl(state, decl) != decl)
    return true;

  registerMacroInvocations(decl);
  // The key is the whole DeclarationName, so operators and conversion functions are listed too,
  // although they have no identifier. linkDependentNames later takes its candidates from this
  // table.
  if (auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
      named != nullptr && !named->getDeclName().isEmpty())
    mainFileDeclsByName[named->getDeclName().getAsOpaquePtr()].push_back(named);
  if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl)) {
    // Only what other code can name: not locals, parameters or template
    // parameters, which a skipped branch could not reach.
    const clang::IdentifierInfo *name = named->getIdentifier();
    // The match is by spelling alone, so each eligible declaration of that name is kept, whichever
    // one the branch means. Names without an identifier, such as operators, cannot match.
    if (name != nullptr && !isFunction(parent) && !isTemplateParameter(decl) &&
        !llvm::isa<clang::ParmVarDecl>(decl) &&
        state.namesInKeptBranches.count(name->getName().str()) != 0)
      state.declsToKeep.insert(decl);
  }
  searchMarkers(decl, parent);
  return true;
}

// The two markers are tested independently, so one comment may carry both. The text is read back
// from the file through the comment's range, and a range that yields no text counts as no marker.
void UsageGraphBuilder::searchMarkers(clang::Decl *decl, clang::Decl *parent) {
  clang::ASTContext &context = decl->getASTContext();
  const clang::RawComment *comment = context.getRawCommentForDeclNoCache(decl);
  if (comment == nullptr)
    return;
  const clang::SourceRange range = comment->getSourceRange();
  const std::optional<llvm::StringRef> text =
      getFileText(sourceManager, range.getBegin(), range.getEnd());
  if (!text)
    return;
  if (text->contains(keepMarker))
    state.declsToKeep.insert(decl);
  if (parent != nullptr && text->contains(conceptMarker))
    addUse(parent, decl);
}

// Implicit members borrow the location of their class and would look as if they came from its
// macro. One declaration can touch several invocations and is then listed under each of them.
void UsageGraphBuilder::registerMacroInvocations(clang::Decl *decl) {
  if (decl->isImplicit())
    return;
  for (const MacroInvocation &invocation :
       getMacroInvocations(sourceManager, decl))
    macroInvocationDecls[invocation].push_back(decl);
}

// Declarations produced by one macro invocation share text that cannot be cut in parts, so they
// are made to stay or go together.
void UsageGraphBuilder::linkMacroInvocations() {
  for (const auto &[invocation, decls] : macroInvocationDecls) {
    if (decls.size() < 2)
      continue;
    // Declarators of one statement whose names are written in the file are
    // cut one by one without touching the macro, so they need no link.
    bool separableDeclarators = true;
    // In `TYPE a, b;`, where TYPE is a macro, both declarators start at the same expansion and
    // their names are spelled in the file, so they stay unlinked. In `DECLARE(a, b)` the names
    // have macro locations, isFileID() fails and the declarations are linked.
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
    // A ring is enough: a -> b, b -> c, c -> a makes all three reachable from any one of them with
    // three edges, where linking every pair both ways would take six.
    for (std::size_t i = 0; i < decls.size(); ++i)
      addUse(decls[i], decls[(i + 1) % decls.size()]);
  }
}

bool UsageGraphBuilder::VisitValueDecl(clang::ValueDecl *decl) {
  clang::Decl *lexicalParent = asDecl(decl->getLexicalDeclContext());
  // The lexical parent matters for `extern int x;` inside a function: its semantic parent is the
  // enclosing namespace, yet it is the function that contains the text.
  if (isFunction(lexicalParent))
    addUse(lexicalParent, decl);
  addTypeUses(decl, decl->getType());
  return true;
}

// Tells whether a variable does something at start-up or exit that would be lost if it were
// removed for want of a reference. The destructor is examined before the initialiser, because a
// constant-initialised object can still run one at exit.
bool UsageGraphBuilder::runsWithoutReference(const clang::VarDecl *var) const {
  // Leaves out what does not run by itself: automatic variables, static locals (initialised when
  // control reaches them), template patterns, instantiated or specialised members, and
  // declarations without a definition.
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
    // getDestructor() is null while clang has not yet declared an implicit one. Library
    // destructors do not count, nor does one defaulted on its first declaration. For an array such
    // as `Guard g[2]`, the element type Guard is what was examined.
    if (destructor != nullptr && !destructor->isTrivial() &&
        destructor->isUserProvided() && isInMainFile(destructor->getBeginLoc()))
      return true;
  }
  const clang::Expr *init = var->getInit();
  if (init == nullptr || var->hasConstantInitialization())
    return false;
  // Removes implicit casts and cleanup wrappers, which would otherwise hide the construct
  // expression from the test below.
  init = init->IgnoreImplicit();
  // Constructing a library type from plain values does nothing visible.
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init)) {
    // HasSideEffects, asked for possible effects too, reports any non-trivial constructor, which
    // would keep nearly every global of a library type. So only the arguments are judged:
    // `std::vector<int> v(readCount())` counts because of the call, while a literal argument does
    // not.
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
  // A static member of a class template's instantiation leads back to the member of the pattern;
  // for other variables this is null.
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
  // The pattern of a function template needs just the link to its template here; the rest deals
  // with ordinary functions, specializations and instantiated members.
  if (function->getTemplatedKind() == clang::FunctionDecl::TK_FunctionTemplate)
    return true;

  if (const clang::FunctionTemplateSpecializationInfo *info =
          function->getTemplateSpecializationInfo()) {
    addUse(function, info->getTemplate()->getTemplatedDecl());
    // Queued rather than resolved now, since the names in the template may match declarations the
    // walk has not met yet. The trailing requires clause is passed along because the names in it
    // are looked up in the arguments as well.
    addInstantiation(
        function, info->getTemplate()->getTemplateParameters(),
        info->TemplateArguments->asArray(),
        info->getTemplate()->getTemplatedDecl()->getTrailingRequiresClause());
    if (const clang::ASTTemplateArgumentListInfo *written =
            info->TemplateArgumentsAsWritten) {
      for (const clang::TemplateArgumentLoc &argument : written->arguments()) {
        // getTypeSourceInfo() is valid only for a type argument, so the kind has to be checked
        // first.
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
  // A call through a base class reaches an override without naming it. Together with the edge
  // above, this makes a class and its virtual methods inseparable.
  if (method->isVirtual())
    addUse(method->getParent(), method);
  return true;
}

bool UsageGraphBuilder::VisitCXXConstructorDecl(
    clang::CXXConstructorDecl *constructor) {
  addUse(constructor, constructor->getInheritedConstructor().getConstructor());
  clang::Decl *from = currentDecl();
  // The list also holds initialisers clang supplied for bases and members the program did not
  // mention; their members are skipped, but their base types are still recorded. A base
  // initialiser has no member and a member initialiser no base class, so one of the two calls gets
  // null.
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
  // Destructors run without being named, so the class itself holds on to its own.
  addUse(record, record->getDestructor());
  addUse(record, record->getInstantiatedFromMemberClass());
  // bases() reads the definition data, which a forward declaration may lack.
  if (record->isCompleteDefinition()) {
    for (const clang::CXXBaseSpecifier &base : record->bases())
      addTypeUses(record, base.getType());
  }
  return true;
}

bool UsageGraphBuilder::VisitClassTemplateSpecializationDecl(
    clang::ClassTemplateSpecializationDecl *spec) {
  addTypeUses(spec, spec->getTypeAsWritten());
  // The union holds either the primary template or the partial specialization that was chosen, so
  // one of the two dyn_casts gives null and adds no edge.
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
  addInstantiation(spec, spec->getSpecializedTemplate()->getTemplateParameters(),
                   spec->getTemplateArgs().asArray());
  return true;
}

bool UsageGraphBuilder::VisitClassTemplateDecl(
    clang::ClassTemplateDecl *classTemplate) {
  // VisitCXXRecordDecl adds the opposite edge, so the template and the class it describes form a
  // cycle and cannot be separated.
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
  // The remover keeps or removes a variable template together with the
  // specializations written for it, so what those name must stay with it.
  for (clang::VarTemplateSpecializationDecl *spec :
       varTemplate->specializations()) {
    // Implicit instantiations are left out: they depend on the template, but the reverse edge
    // would keep the types of every use, even of uses that are being removed.
    if (spec->getTemplateSpecializationKind() != clang::TSK_ImplicitInstantiation)
      addUse(varTemplate, spec);
  }
  // specializations() does not list the partial ones, so they are fetched separately.
  llvm::SmallVector<clang::VarTemplatePartialSpecializationDecl *, 4> partials;
  varTemplate->getPartialSpecializations(partials);
  for (clang::VarTemplatePartialSpecializationDecl *partial : partials)
    addUse(varTemplate, partial);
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

void UsageGraphBuilder::addConstraintNames(
    clang::Decl *templateDecl, const clang::TemplateParameterList *params,
    const clang::Expr *definition) {
  // Checking a constraint (`template <Quick T>`, `requires isReady<T>`)
  // leaves no reference to what the dependent names of the concept's or the
  // variable template's definition found in the arguments. For one of the
  // program's, every declaration of the program with such a name stays with
  // it: a lookup without arguments, which keeps every candidate.
  if (params == nullptr || !isWrittenInMainFile(templateDecl))
    return;
  addInstantiation(templateDecl, params, {}, definition);
}

bool UsageGraphBuilder::VisitVarTemplateSpecializationDecl(
    clang::VarTemplateSpecializationDecl *spec) {
  // A partial specialization has a parameter list of its own, distinct from the primary
  // template's, and its parameters need an owner as well.
  if (auto *partial =
          llvm::dyn_cast<clang::VarTemplatePartialSpecializationDecl>(spec))
    scopeParameters(partial, partial->getTemplateParameters());
  const auto specialized = spec->getSpecializedTemplateOrPartial();
  addUse(spec, specialized.dyn_cast<clang::VarTemplateDecl *>());
  addUse(spec,
         specialized.dyn_cast<clang::VarTemplatePartialSpecializationDecl *>());
  // Gives the primary template even when a partial specialization was chosen; in that case both
  // are needed, as the partial one cannot be declared without it.
  addUse(spec, spec->getSpecializedTemplate());
  addInstantiation(spec, spec->getSpecializedTemplate()->getTemplateParameters(),
                   spec->getTemplateArgs().asArray());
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
  // Records only the class named in `using Base::f;`. What the name refers to is linked by the
  // shadow declarations.
  addQualifierUses(usingDecl, usingDecl->getQualifier());
  return true;
}

// A reference made through a using-declaration finds the shadow. From there one edge keeps the
// using-declaration and the other the entity behind it.
bool UsageGraphBuilder::VisitUsingShadowDecl(clang::UsingShadowDecl *shadow) {
  addUse(shadow, shadow->getIntroducer());
  addUse(shadow, shadow->getTargetDecl());
  return true;
}

bool UsageGraphBuilder::VisitEnumDecl(clang::EnumDecl *enumDecl) {
  const clang::EnumDecl *definition = enumDecl->getDefinition();
  // An opaque declaration such as `enum class E : int;` may have no definition; its own enumerator
  // list is then simply empty.
  if (definition == nullptr)
    definition = enumDecl;
  // The edges in both directions keep an enumeration whole: reaching one enumerator reaches the
  // enum, and through it all the others. Removing one could also shift the values of those after
  // it.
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
  // The use is charged to the parameter itself, which is still reachable: VisitDecl has linked the
  // template to it.
  if (param->hasDefaultArgument())
    addTemplateNameUse(
        param, param->getDefaultArgument().getArgument().getAsTemplate());
  return true;
}

bool UsageGraphBuilder::VisitFriendDecl(clang::FriendDecl *friendDecl) {
  // `friend X;` needs X declared, `friend class X;` declares it itself.
  const clang::TypeSourceInfo *type = friendDecl->getFriendType();
  // No type means that the friend is a function or a template, which is walked as a declaration of
  // its own.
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
  // A binding has a holding variable only in the tuple-like case; arrays and plain structs have
  // none. Looking at the first binding settles it for all of them.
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
  // Specializations are looked up by canonical arguments. For `const auto &[k, v] = entry;` the
  // declared type is `const Pair &`, while the trait was asked about `const Pair`, so the
  // reference is removed first.
  const clang::TemplateArgument argument(
      context.getCanonicalType(decomposition->getType().getNonReferenceType()));
  for (clang::NamedDecl *found :
       lookupExisting(context, stdNamespace, "tuple_size")) {
    auto *tupleSize = llvm::dyn_cast<clang::ClassTemplateDecl>(found);
    if (tupleSize == nullptr)
      continue;
    // The lookup demands this output argument, but nothing is inserted here. If no such
    // specialization exists the result is null and no edge is added.
    void *insertPosition = nullptr;
    addUse(decomposition,
           tupleSize->findSpecialization(argument, insertPosition));
  }
  return true;
}

bool UsageGraphBuilder::VisitDeclRefExpr(clang::DeclRefExpr *expr) {
  // The found declaration is the using shadow when the name came through one. getDecl() would skip
  // it and lose the using-declaration the code depends on.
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
  // Such a member call in a template has no settled callee yet. The candidates of an unresolved
  // member are added by VisitOverloadExpr.
  if (callee == nullptr || llvm::isa<clang::CXXDependentScopeMemberExpr,
                                     clang::UnresolvedMemberExpr>(callee))
    return true;
  addUse(currentDecl(), expr->getCalleeDecl());
  return true;
}

bool UsageGraphBuilder::VisitCXXConstructExpr(clang::CXXConstructExpr *expr) {
  // Covers constructions that name nothing, such as the implicit one in `T x;`.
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
  // The matching delete runs if the constructor throws, so it is needed even where the program
  // writes no delete expression.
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
  // For `sizeof(T)` the type is an operand to record here; for `sizeof x` there is no type
  // argument to ask for, and the walk visits the expression instead.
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
  // Uses the type as spelled, so an alias named in the cast is recorded and not just the type it
  // stands for.
  addTypeUses(currentDecl(), expr->getTypeInfoAsWritten());
  return true;
}

bool UsageGraphBuilder::VisitLambdaExpr(clang::LambdaExpr *expr) {
  // The parameters of a lambda hang from its call operator through VisitValueDecl, so without this
  // edge nothing would lead to them.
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
    // The candidate may be a using shadow, so the declaration behind it is recorded too; if they
    // are the same, the second call changes nothing.
    addUse(currentDecl(), candidate);
    addUse(currentDecl(), candidate->getUnderlyingDecl());
  }
  addQualifierUses(currentDecl(), expr->getQualifier());
  return true;
}

// Queues work for linkDependentNames. `constraint` is one more expression to search for dependent
// names and may be null; a missing declaration or parameter list makes the call a no-op.
void UsageGraphBuilder::addInstantiation(
    clang::Decl *instantiation, const clang::TemplateParameterList *params,
    llvm::ArrayRef<clang::TemplateArgument> arguments,
    const clang::Expr *constraint) {
  if (instantiation == nullptr || params == nullptr)
    return;
  instantiations.push_back({instantiation, params, arguments, constraint});
}

// Needs the finished mainFileDeclsByName, because a template may use a name that is declared
// further down the file.
void UsageGraphBuilder::linkDependentNames() {
  std::map<std::pair<const clang::TemplateParameterList *, const clang::Expr *>,
           std::vector<DependentName>>
      namesByTemplate;
  for (const Instantiation &instantiation : instantiations) {
    // The expression is part of the key because the same parameter list can be queued with a
    // different one, which gives other names. Many instantiations of one template then share a
    // single collection pass.
    auto key = std::make_pair(instantiation.params, instantiation.constraint);
    auto found = namesByTemplate.find(key);
    if (found == namesByTemplate.end())
      found = namesByTemplate
                  .emplace(key, collectDependentNames(instantiation.params,
                                                      instantiation.constraint))
                  .first;
    auto use = [this, &instantiation](clang::Decl *to) {
      addUse(instantiation.decl, to);
    };
    for (const DependentName &dependent : found->second) {
      llvm::ArrayRef<clang::NamedDecl *> candidates;
      auto byName =
          mainFileDeclsByName.find(dependent.name.getAsOpaquePtr());
      // With no match in the main file the candidates stay empty, but the name is still handed on
      // together with the template arguments.
      if (byName != mainFileDeclsByName.end())
        candidates = byName->second;
      resolveDependentName(
          dependent, instantiation.params, instantiation.arguments, candidates,
          isInMainFile(instantiation.params->getTemplateLoc()), use);
    }
  }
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
  // A type named through a using-declaration needs that declaration's shadow as well as the type
  // behind it.
  addUse(currentDecl(), typeLoc.getTypePtr()->getFoundDecl());
  addTypeUses(currentDecl(), typeLoc.getTypePtr()->getUnderlyingType());
  return true;
}

// Inside a class template, its bare name (`Node *next;` in Node) has this kind of type location
// rather than that of an ordinary tag.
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

// With `Box b(1);` the arguments are deduced, so the written type holds just the template's name,
// and that is what gets recorded.
bool UsageGraphBuilder::VisitDeducedTemplateSpecializationTypeLoc(
    clang::DeducedTemplateSpecializationTypeLoc typeLoc) {
  addTemplateNameUse(currentDecl(), typeLoc.getTypePtr()->getTemplateName());
  return true;
}

} // namespace velmo::internal
