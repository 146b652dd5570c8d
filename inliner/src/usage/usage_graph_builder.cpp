#include "usage/usage_graph_builder.h"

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

#include "usage/decl_location_indexer.h"
#include "usage/type_use_walker.h"
#include "usage/usage_graph_helpers.h"

namespace velmo::internal {
namespace {

constexpr std::string_view keepMarker = "velmo keep";
constexpr std::string_view conceptMarker = "velmo concept";

/// Declarations that the remover never takes out on their own: they stay as
/// long as the declaration around them does, so what they name must stay too.
bool staysWithParent(const clang::Decl *decl) {
  return llvm::isa<clang::StaticAssertDecl, clang::FileScopeAsmDecl,
                   clang::UsingEnumDecl>(decl) ||
         decl->isTemplateParameter();
}

/// The class among the template arguments of which `member` is a member,
/// or null.
clang::Decl *probedClass(llvm::ArrayRef<clang::TemplateArgument> arguments,
                         const clang::Decl *member) {
  const auto *owner =
      llvm::dyn_cast<clang::CXXRecordDecl>(member->getDeclContext());
  if (owner == nullptr)
    return nullptr;
  for (const clang::TemplateArgument &argument : arguments) {
    if (argument.getKind() != clang::TemplateArgument::Type)
      continue;
    clang::CXXRecordDecl *record = argument.getAsType()->getAsCXXRecordDecl();
    if (record != nullptr && record->hasDefinition() &&
        (record->getCanonicalDecl() == owner->getCanonicalDecl() ||
         record->isDerivedFrom(owner)))
      return record;
  }
  return nullptr;
}

} // namespace

bool UsageGraphBuilder::TraverseDecl(clang::Decl *decl) {
  // What a declaration uses depends on it alone, so a second walk adds
  // nothing.
  if (walkOnce && decl != nullptr && !walked.insert(decl).second)
    return true;
  declStack.push_back(decl);
  const bool result = Base::TraverseDecl(decl);
  declStack.pop_back();
  return result;
}

void UsageGraphBuilder::traverseInstantiations(
    const std::vector<clang::Decl *> &made) {
  for (clang::Decl *decl : made)
    TraverseDecl(decl);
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

void UsageGraphBuilder::scopeParameters(
    clang::Decl *templateDecl, const clang::TemplateParameterList *params) {
  if (params == nullptr)
    return;
  for (const clang::NamedDecl *param : *params)
    templateOfParameter[param] = templateDecl;
}

clang::Decl *UsageGraphBuilder::templateOf(const clang::Decl *param) const {
  const auto found = templateOfParameter.find(param);
  if (found != templateOfParameter.end())
    return found->second;
  const clang::DeclContext *context = param->getLexicalDeclContext();
  return context == nullptr ? nullptr
                            : clang::Decl::castFromDeclContext(context);
}

void UsageGraphBuilder::scopeOuterParameters(clang::Decl *decl) {
  // `template <size_t N> const size_t Box<N>::size;`: the parameters of an
  // out-of-line member's outer lists sit in no template of their own, and
  // their context is the file; they belong to the member.
  if (const auto *declarator = llvm::dyn_cast<clang::DeclaratorDecl>(decl)) {
    for (unsigned i = 0; i < declarator->getNumTemplateParameterLists(); ++i)
      scopeParameters(decl, declarator->getTemplateParameterList(i));
  } else if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(decl)) {
    for (unsigned i = 0; i < tag->getNumTemplateParameterLists(); ++i)
      scopeParameters(decl, tag->getTemplateParameterList(i));
  }
}

bool UsageGraphBuilder::VisitDecl(clang::Decl *decl) {
  scopeOuterParameters(decl);
  clang::Decl *parent = asDecl(decl->getDeclContext());
  if (parent != nullptr && !isFunction(parent))
    addUse(decl, parent);
  if (parent != nullptr && staysWithParent(decl))
    addUse(decl->isTemplateParameter() ? templateOf(decl) : parent, decl);

  if (!isInMainFile(decl->getSourceRange().getBegin()))
    return true;
  addUse(decl, findIndexedDecl(state, decl));
  if (findIndexedDecl(state, decl) != decl)
    return true;

  registerMacroInvocations(decl);
  if (auto *named = llvm::dyn_cast<clang::NamedDecl>(decl);
      named != nullptr && !named->getDeclName().isEmpty())
    mainFileDeclsByName[named->getDeclName().getAsOpaquePtr()].push_back(named);
  searchMarkers(decl, parent);
  if (auto *named = llvm::dyn_cast<clang::NamedDecl>(decl))
    linkCandidates(named, parent);
  linkWrittenSpecializations(decl);
  return true;
}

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
  if (text->contains(keepMarker)) {
    state.declsToKeep.insert(decl);
    keepConstructors(llvm::dyn_cast_or_null<clang::CXXRecordDecl>(parent));
  }
  if (parent != nullptr && text->contains(conceptMarker))
    addUse(parent, decl);
}

void UsageGraphBuilder::registerMacroInvocations(clang::Decl *decl) {
  if (decl->isImplicit())
    return;
  for (const MacroInvocation &invocation :
       getMacroInvocations(sourceManager, decl))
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

void UsageGraphBuilder::addInstantiation(
    clang::Decl *instantiation, const clang::TemplateParameterList *params,
    llvm::ArrayRef<clang::TemplateArgument> arguments,
    const clang::Expr *constraint,
    const clang::ASTTemplateArgumentListInfo *writtenArguments) {
  if (instantiation == nullptr || params == nullptr)
    return;
  instantiations.push_back(
      {instantiation, params, arguments, constraint, writtenArguments});
}

void UsageGraphBuilder::linkDependentNames() {
  std::map<std::pair<const clang::TemplateParameterList *, const clang::Expr *>,
           std::vector<DependentName>>
      namesByTemplate;
  for (const Instantiation &instantiation : instantiations) {
    auto key = std::make_pair(instantiation.params, instantiation.constraint);
    auto found = namesByTemplate.find(key);
    if (found == namesByTemplate.end())
      found =
          namesByTemplate
              .emplace(key, collectDependentNames(
                                instantiation.params, instantiation.constraint,
                                instantiation.writtenArguments))
              .first;
    auto use = [this, &instantiation](clang::Decl *to) {
      addUse(instantiation.decl, to);
      // Nothing may refer to the specialization that a partial one's
      // detector made (`__has_is_transparent<Compare, Key>` is used through
      // a default template argument, which keeps only the outcome): the
      // member it found stays with the class it probed.
      if (instantiation.writtenArguments != nullptr)
        addUse(probedClass(instantiation.arguments, to), to);
    };
    for (const DependentName &dependent : found->second) {
      llvm::ArrayRef<clang::NamedDecl *> candidates;
      auto byName = mainFileDeclsByName.find(dependent.name.getAsOpaquePtr());
      if (byName != mainFileDeclsByName.end())
        candidates = byName->second;
      resolveDependentName(
          dependent, instantiation.params, instantiation.arguments, candidates,
          isInMainFile(instantiation.params->getTemplateLoc()), use);
    }
  }
}

} // namespace velmo::internal
