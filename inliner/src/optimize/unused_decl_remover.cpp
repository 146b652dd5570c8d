/*
 * Walks the syntax tree and marks the main file's text of unused or needlessly repeated
 * declarations for removal, judging use by the canonical declarations in `usedDecls`. Most kinds
 * are decided in their visit method and go through `removeDecl`; variables, fields and typedefs
 * are first gathered by statement, because several names can share one. `removedDecls` records
 * each decision at once, and the namespace and macro checks read it later. Text that touches a
 * macro invocation waits in `pendingRemovals`, since one invocation may produce several
 * declarations. `finalizeDeclaratorGroups` must therefore run after the whole traversal: it cuts
 * the statements and settles what was waiting.
 */
#include "optimize/unused_decl_remover.h"

#include <algorithm>
#include <optional>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/RawCommentList.h"
#include "clang/AST/TypeLoc.h"

#include "optimize/declarator_ranges.h"
#include "usage/directive_holders.h"

namespace velmo::internal {
namespace {

// Passes null through, because `castFromDeclContext` needs a real context and the outermost
// declaration has no parent.
clang::Decl *asDecl(clang::DeclContext *context) {
  return context == nullptr ? nullptr
                            : clang::Decl::castFromDeclContext(context);
}

} // namespace

bool UnusedDeclRemover::isInMainFile(clang::SourceLocation location) const {
  return location.isValid() && sourceManager.isInMainFile(location);
}

// A function template is looked up under the function it wraps, and any redeclaration under its
// canonical declaration, so every spelling of one entity gets the same answer.
bool UnusedDeclRemover::isUsed(const clang::Decl *decl) const {
  if (const auto *functionTemplate =
          llvm::dyn_cast<clang::FunctionTemplateDecl>(decl))
    decl = functionTemplate->getTemplatedDecl();
  return usedDecls.count(const_cast<clang::Decl *>(decl)->getCanonicalDecl()) !=
         0;
}

bool UnusedDeclRemover::TraverseDecl(clang::Decl *decl) {
  // Registration comes before the visit and covers declarations that stay as well:
  // `invocationStays` has to see the survivors of an invocation, not just what was removed.
  if (decl != nullptr && !decl->isImplicit() &&
      isInMainFile(decl->getSourceRange().getBegin()))
    registerMacroInvocations(decl);
  const bool result = Base::TraverseDecl(decl);
  if (decl == nullptr || !isInMainFile(decl->getSourceRange().getBegin()))
    return result;
  // By now the children have been traversed, so a block without a survivor is known to be empty.
  // Blocks are tracked one by one: an emptied reopening of a used namespace goes while its other
  // blocks stay.
  if (auto *namespaceDecl = llvm::dyn_cast<clang::NamespaceDecl>(decl);
      namespaceDecl != nullptr && nonEmptyNamespaces.count(namespaceDecl) == 0)
    removeDecl(namespaceDecl);
  // Runs after the removal above, so emptiness travels outwards. In `namespace a { namespace b {
  // int unused; } }` b is removed first, is then not counted as a survivor of a, and a goes too.
  // The lexical context is the block the text stands in, which may differ from the scope the
  // declaration belongs to.
  if (auto *block =
          llvm::dyn_cast<clang::NamespaceDecl>(decl->getLexicalDeclContext());
      block != nullptr && removedDecls.count(decl) == 0 && hasTextInBlock(decl))
    nonEmptyNamespaces.insert(block);
  return result;
}

void UnusedDeclRemover::registerMacroInvocations(clang::Decl *decl) {
  for (const MacroInvocation &invocation :
       getMacroInvocations(sourceManager, decl))
    macroInvocationDecls[invocation].push_back(decl);
}

// Tells whether a declaration made by this invocation survives. The invocation's text can only go
// as a whole, so if a macro expands to a used class and an unused function, the class holds the
// function's text in place. The answer is final only once `removedDecls` is complete.
bool UnusedDeclRemover::invocationStays(
    const MacroInvocation &invocation) const {
  auto found = macroInvocationDecls.find(invocation);
  if (found == macroInvocationDecls.end())
    return false;
  const std::vector<clang::Decl *> &decls = found->second;
  for (clang::Decl *decl : decls) {
    // A declaration nested in another one goes with it: a member of a class
    // of the same invocation, a parameter, a declaration inside a body.
    clang::Decl *parent = asDecl(decl->getLexicalDeclContext());
    // These are skipped because they need not be in `removedDecls` themselves even when their
    // owner is; counting them would make the invocation look alive.
    if (std::find(decls.begin(), decls.end(), parent) != decls.end() ||
        llvm::isa<clang::TemplateTypeParmDecl, clang::NonTypeTemplateParmDecl,
                  clang::TemplateTemplateParmDecl, clang::ParmVarDecl>(decl) ||
        llvm::isa_and_nonnull<clang::FunctionDecl>(parent))
      continue;
    if (removedDecls.count(decl) == 0)
      return true;
  }
  return false;
}

// Cuts the ranges at once when no source involves a macro invocation. Otherwise all of them wait
// together, since a declaration of the same invocation may not have been visited yet. The
// declaration and its comments thus share one fate.
void UnusedDeclRemover::markRemoval(
    std::vector<clang::SourceRange> ranges,
    const std::vector<const clang::Decl *> &sources) {
  PendingRemoval pending{std::move(ranges), {}};
  for (const clang::Decl *source : sources) {
    for (const MacroInvocation &invocation :
         getMacroInvocations(sourceManager, source))
      pending.invocations.insert(invocation);
  }
  if (!pending.invocations.empty()) {
    pendingRemovals.push_back(std::move(pending));
    return;
  }
  for (const clang::SourceRange &range : pending.ranges)
    rangeRewriter.removeRange(range);
}

clang::SourceLocation
UnusedDeclRemover::withLeadingAttributes(const clang::Decl *decl) {
  // Built on first use because the language options come from a declaration's context; later calls
  // share the same object.
  if (!leadingAttributes)
    leadingAttributes.emplace(sourceManager,
                              decl->getASTContext().getLangOpts());
  return leadingAttributes->extend(getExpansionStart(sourceManager, decl),
                                   *decl);
}

void UnusedDeclRemover::removeDecl(clang::Decl *decl) {
  if (decl == nullptr)
    return;
  clang::ASTContext &context = decl->getASTContext();
  const clang::SourceLocation begin = withLeadingAttributes(decl);
  clang::SourceLocation end = getExpansionEnd(sourceManager, decl);
  // Kept code may expand a macro that the declaration's text defines (or
  // stop expanding one it undefines); the macros are decided later.
  if (breaksAKeptBlock(sourceManager, keptBlocks, begin, end) ||
      holdsMacroDefinitions(sourceManager, begin, end))
    return;
  // Recorded only after the checks above: a declaration that they hold back must still count as a
  // survivor for its namespace and its macro invocation.
  removedDecls.insert(decl);
  // The range of a variable template specialization stops before its
  // initialiser.
  if (const auto *var = llvm::dyn_cast<clang::VarDecl>(decl);
      var != nullptr && var->getInit()) {
    // An initialiser that ends inside a macro is measured to the end of the invocation in the
    // file, and the end only ever moves forward.
    const clang::SourceLocation initEnd =
        sourceManager.getExpansionRange(var->getInit()->getEndLoc()).getEnd();
    if (sourceManager.isBeforeInTranslationUnit(end, initEnd))
      end = initEnd;
  }
  // The semicolon lies outside the declaration's range. The end must be settled before
  // `addCommentRanges`, which looks for a trailing comment from there.
  const clang::SourceLocation semi = findSemiAfterLocation(end, context);
  if (semi.isValid())
    end = semi;
  std::vector<clang::SourceRange> ranges{clang::SourceRange(begin, end)};
  addCommentRanges(ranges, decl, begin, end);
  markRemoval(std::move(ranges), {decl});
}

void UnusedDeclRemover::addCommentRanges(
    std::vector<clang::SourceRange> &ranges, const clang::Decl *decl,
    clang::SourceLocation begin, clang::SourceLocation end) const {
  const clang::ASTContext &context = decl->getASTContext();
  // The attached comment lies outside the declaration's range, so it becomes a range of its own.
  if (const clang::RawComment *comment =
          context.getRawCommentForDeclNoCache(decl))
    ranges.push_back(comment->getSourceRange());
  // A comment after the end of a declaration that has its lines to itself
  // (`}  // namespace x`) speaks of it alone.
  if (!isFirstOnLine(sourceManager, begin))
    return;
  const clang::SourceRange trailing =
      findTrailingComment(sourceManager, context.getLangOpts(), end);
  if (trailing.isValid())
    ranges.push_back(trailing);
}

// An unused function loses all its declarations. A used one keeps its first declaration, its
// definition and its friend declarations: of `int f(); int f(); int f() { return 1; }` only the
// second goes.
bool UnusedDeclRemover::shouldRemoveFunction(
    clang::FunctionDecl *function) const {
  clang::Decl *canonical = function->getCanonicalDecl();
  if (usedDecls.count(canonical) == 0)
    return true;
  if (function->getFriendObjectKind() != clang::Decl::FOK_None)
    return false;
  if (function->doesThisDeclarationHaveABody())
    return false;
  return seenDecls.count(canonical) != 0;
}

bool UnusedDeclRemover::VisitFunctionDecl(clang::FunctionDecl *function) {
  if (!isInMainFile(function->getOuterLocStart()))
    return true;
  // Defaulted and deleted functions stay even when unused, because they have an effect without
  // being called: dropping `S(const S &) = delete;` could bring the implicit copy constructor
  // back.
  if (!function->isExplicitlyDefaulted() && !function->isDeleted() &&
      shouldRemoveFunction(function))
    removeDecl(function);
  // Must follow the check, or a first declaration would count as a repeat of itself.
  seenDecls.insert(function->getCanonicalDecl());
  return true;
}

bool UnusedDeclRemover::VisitFunctionTemplateDecl(
    clang::FunctionTemplateDecl *functionTemplate) {
  if (!isInMainFile(functionTemplate->getSourceRange().getBegin()))
    return true;
  clang::FunctionDecl *function = functionTemplate->getTemplatedDecl();
  // `seenDecls` is left alone here. The wrapped function is visited afterwards by
  // `VisitFunctionDecl`, which adds it; adding it earlier would make a used template's first
  // declaration look like a repeat there.
  if (!function->isExplicitlyDefaulted() && !function->isDeleted() &&
      shouldRemoveFunction(function))
    removeDecl(functionTemplate);
  return true;
}

bool UnusedDeclRemover::VisitClassTemplateDecl(
    clang::ClassTemplateDecl *classTemplate) {
  if (!isInMainFile(classTemplate->getSourceRange().getBegin()))
    return true;
  clang::Decl *canonical = classTemplate->getCanonicalDecl();
  const bool used = usedDecls.count(canonical) != 0;
  bool remove = !used;
  // A definition goes only when unused. A declaration without a body also goes when the template
  // was seen before, unless it is a friend declaration, which has a meaning of its own inside its
  // class.
  if (!classTemplate->getTemplatedDecl()->isCompleteDefinition())
    remove = remove ||
             (seenDecls.count(canonical) != 0 &&
              classTemplate->getFriendObjectKind() == clang::Decl::FOK_None);
  if (remove)
    removeDecl(classTemplate);
  seenDecls.insert(canonical);
  return true;
}

bool UnusedDeclRemover::VisitCXXRecordDecl(clang::CXXRecordDecl *record) {
  if (!isInMainFile(record->getBeginLoc()))
    return true;
  removeUnusedRecord(record);
  return true;
}

void UnusedDeclRemover::removeUnusedRecord(clang::CXXRecordDecl *record) {
  // The class inside a template follows the decision already made for the template and normally
  // ends here. Only one that is itself a specialization or an instantiated member goes on to be
  // judged by its own canonical declaration.
  if (clang::ClassTemplateDecl *classTemplate =
          record->getDescribedClassTemplate()) {
    if (removedDecls.count(classTemplate) != 0)
      removeDecl(record);
    if (record->getTemplateSpecializationKind() == clang::TSK_Undeclared)
      return;
  }
  clang::Decl *canonical = record->getCanonicalDecl();
  const bool used = usedDecls.count(canonical) != 0;
  // A repeated forward declaration goes even if the class is used: with `struct S; struct S;
  // struct S {};` the first and the definition stay.
  const bool remove = record->isCompleteDefinition()
                          ? !used
                          : !used || seenDecls.count(canonical) != 0;
  if (remove)
    removeDecl(record);
  seenDecls.insert(canonical);
}

bool UnusedDeclRemover::VisitEnumDecl(clang::EnumDecl *enumDecl) {
  if (isInMainFile(enumDecl->getBeginLoc()) && !isUsed(enumDecl))
    removeDecl(enumDecl);
  return true;
}

bool UnusedDeclRemover::VisitTypedefDecl(clang::TypedefDecl *typedefDecl) {
  // `typedef int A, *B;` is one statement: its names go one by one.
  if (!isInMainFile(getExpansionStart(sourceManager, typedefDecl)))
    return true;
  // Declarators of one statement share their start, which makes it the key. Used names are added
  // too, because `finalizeGroup` needs the neighbours to find the commas.
  declaratorGroups[getExpansionStart(sourceManager, typedefDecl)
                       .getRawEncoding()]
      .push_back(typedefDecl);
  // Only the decision is recorded here; the text is cut in `finalizeGroup`.
  if (!isUsed(typedefDecl))
    removedDecls.insert(typedefDecl);
  return true;
}

bool UnusedDeclRemover::VisitTypeAliasDecl(clang::TypeAliasDecl *alias) {
  if (!isInMainFile(alias->getBeginLoc()))
    return true;
  clang::TypeAliasTemplateDecl *aliasTemplate =
      alias->getDescribedAliasTemplate();
  // The alias inside an alias template is judged by the template, so both get the same verdict.
  const bool used =
      aliasTemplate != nullptr ? isUsed(aliasTemplate) : isUsed(alias);
  if (!used)
    removeDecl(alias);
  return true;
}

bool UnusedDeclRemover::VisitTypeAliasTemplateDecl(
    clang::TypeAliasTemplateDecl *aliasTemplate) {
  if (isInMainFile(aliasTemplate->getSourceRange().getBegin()) &&
      !isUsed(aliasTemplate))
    removeDecl(aliasTemplate);
  return true;
}

bool UnusedDeclRemover::VisitVarTemplateDecl(
    clang::VarTemplateDecl *varTemplate) {
  // The pattern variable starts after the `template <...>` head, so the
  // template goes as a whole or stays as a whole.
  if (!isInMainFile(varTemplate->getSourceRange().getBegin()))
    return true;
  if (isUsed(varTemplate) || isUsed(varTemplate->getTemplatedDecl()))
    return true;
  removeDecl(varTemplate);
  // `VisitVarDecl` returns early for the pattern variable, so it is recorded here. Otherwise
  // `TraverseDecl` or `invocationStays` could take it for a declaration that stays.
  removedDecls.insert(varTemplate->getTemplatedDecl());
  return true;
}

bool UnusedDeclRemover::VisitConceptDecl(clang::ConceptDecl *conceptDecl) {
  if (isInMainFile(conceptDecl->getBeginLoc()) && !isUsed(conceptDecl))
    removeDecl(conceptDecl);
  return true;
}

bool UnusedDeclRemover::VisitNamespaceDecl(
    clang::NamespaceDecl *namespaceDecl) {
  // Use is recorded for the original namespace, so all its reopened blocks share this verdict.
  // Blocks of a used namespace may still go in `TraverseDecl` once they are empty.
  if (isInMainFile(namespaceDecl->getBeginLoc()) &&
      usedDecls.count(namespaceDecl->getOriginalNamespace()) == 0)
    removeDecl(namespaceDecl);
  return true;
}

bool UnusedDeclRemover::VisitNamespaceAliasDecl(
    clang::NamespaceAliasDecl *alias) {
  // An alias of a namespace that went entirely would name nothing.
  if (!isInMainFile(alias->getBeginLoc()))
    return true;
  clang::NamespaceDecl *target = alias->getNamespace();
  // Only a namespace that begins in the main file can have gone. An alias such as `namespace fs =
  // std::filesystem;` stays, used or not, because its target begins in a header.
  if (target != nullptr &&
      isInMainFile(target->getOriginalNamespace()->getBeginLoc()) &&
      usedDecls.count(target->getOriginalNamespace()) == 0)
    removeDecl(alias);
  return true;
}

// A directive goes when its namespace is unused, or when the same or an enclosing context already
// nominated it. `nominated` must be the original namespace, since the sets compare pointers.
bool UnusedDeclRemover::shouldRemoveUsingDirective(
    clang::Decl *nominated, clang::DeclContext *context) {
  const bool used = usedDecls.count(nominated) != 0;
  if (context == nullptr)
    return !used;
  // Reopened blocks of a namespace share a primary context, so a directive repeated in a later
  // block is found as well.
  std::unordered_set<clang::Decl *> &nominatedHere =
      usingDirectivesByContext[context->getPrimaryContext()];
  if (nominatedHere.count(nominated) != 0)
    return true;
  nominatedHere.insert(nominated);
  if (!used)
    return true;
  // Only directives visited so far are known, so one that comes further down in an outer scope
  // does not make this one redundant.
  for (clang::DeclContext *outer = context->getParent(); outer != nullptr;
       outer = outer->getParent()) {
    auto found = usingDirectivesByContext.find(outer->getPrimaryContext());
    if (found != usingDirectivesByContext.end() &&
        found->second.count(nominated) != 0)
      return true;
  }
  return false;
}

bool UnusedDeclRemover::VisitUsingDirectiveDecl(
    clang::UsingDirectiveDecl *directive) {
  if (!isInMainFile(directive->getBeginLoc()))
    return true;
  clang::NamespaceDecl *nominated = directive->getNominatedNamespace();
  if (nominated == nullptr)
    return true;
  if (shouldRemoveUsingDirective(nominated->getOriginalNamespace(),
                                 directive->getDeclContext()))
    removeDecl(directive);
  return true;
}

bool UnusedDeclRemover::VisitUsingDecl(clang::UsingDecl *usingDecl) {
  // A using-declaration must name something that is still there; one whose
  // every target is a removed declaration of the program goes with them.
  if (!isInMainFile(usingDecl->getBeginLoc()) ||
      usingDecl->shadow_size() == 0 || isUsed(usingDecl))
    return true;
  // One surviving target is enough to keep the line: `using a::f;` stays if either of two
  // overloads is used.
  for (const clang::UsingShadowDecl *shadow : usingDecl->shadows()) {
    const clang::NamedDecl *target = shadow->getTargetDecl();
    if (!isInMainFile(target->getBeginLoc()) || isUsed(target))
      return true;
  }
  removeDecl(usingDecl);
  return true;
}

bool UnusedDeclRemover::VisitEmptyDecl(clang::EmptyDecl *emptyDecl) {
  // A stray `;`, as after `void f() {};`, is a declaration of its own. No use is looked up for it,
  // and left in place it could keep an otherwise empty namespace alive.
  if (isInMainFile(emptyDecl->getSourceRange().getBegin()))
    removeDecl(emptyDecl);
  return true;
}

void UnusedDeclRemover::addToDeclaratorGroup(clang::DeclaratorDecl *decl) {
  const clang::SourceLocation start = getExpansionStart(sourceManager, decl);
  if (!isInMainFile(start))
    return;
  declaratorGroups[start.getRawEncoding()].push_back(decl);
  if (!isUsed(decl))
    removedDecls.insert(decl);
}

bool UnusedDeclRemover::VisitVarDecl(clang::VarDecl *var) {
  // Locals and parameters are left alone, and a template's pattern is handled by
  // `VisitVarTemplateDecl`.
  if (var->isLocalVarDeclOrParm() || var->getDescribedVarTemplate() != nullptr)
    return true;
  if (const auto *spec =
          llvm::dyn_cast<clang::VarTemplateSpecializationDecl>(var)) {
    // An implicit instantiation has no text of its own: its range is the
    // pattern's. A written specialization carries its own `template <...>`
    // head and goes only with its template, which a use of any
    // specialization keeps.
    if (spec->getTemplateSpecializationKind() ==
            clang::TSK_ImplicitInstantiation ||
        !isInMainFile(var->getSourceRange().getBegin()))
      return true;
    const clang::VarTemplateDecl *varTemplate = spec->getSpecializedTemplate();
    if (!isUsed(varTemplate) && !isUsed(varTemplate->getTemplatedDecl()))
      removeDecl(var);
    return true;
  }
  addToDeclaratorGroup(var);
  return true;
}

bool UnusedDeclRemover::VisitFieldDecl(clang::FieldDecl *field) {
  addToDeclaratorGroup(field);
  return true;
}

void UnusedDeclRemover::finalizeDeclaratorGroups(clang::ASTContext &context) {
  // The groups come first because they can add to `pendingRemovals`.
  for (const auto &[start, group] : declaratorGroups)
    finalizeGroup(group, context);
  for (const PendingRemoval &pending : pendingRemovals) {
    // A single staying invocation blocks the whole removal, comments included.
    const bool blocked =
        std::any_of(pending.invocations.begin(), pending.invocations.end(),
                    [this](const MacroInvocation &invocation) {
                      return invocationStays(invocation);
                    });
    if (blocked)
      continue;
    for (const clang::SourceRange &range : pending.ranges)
      rangeRewriter.removeRange(range);
  }
  pendingRemovals.clear();
}

// Expects the declarators in source order, as the traversal added them. `firstUsed` equal to
// `count` means that none is used and the whole statement can go.
void UnusedDeclRemover::finalizeGroup(const std::vector<clang::Decl *> &group,
                                      clang::ASTContext &context) {
  const std::size_t count = group.size();
  std::vector<bool> used(count);
  std::size_t firstUsed = count;
  for (std::size_t i = 0; i < count; ++i) {
    used[i] = removedDecls.count(group[i]) == 0;
    if (used[i] && firstUsed == count)
      firstUsed = i;
  }
  const std::vector<const clang::Decl *> sources(group.begin(), group.end());
  const clang::SourceLocation start = withLeadingAttributes(group.front());
  const clang::SourceLocation end =
      getExpansionEnd(sourceManager, group.back());

  if (firstUsed == count) {
    // A class defined in the statement may be used although its
    // declarators are not: then only the declarators go.
    if (const clang::TagDecl *tag = findEmbeddedTag(group.front());
        tag != nullptr && isUsed(tag)) {
      // For `struct S {} s;` with S used and s unused, the cut covers `s` alone. The semicolon
      // stays, as the class definition needs it.
      const clang::SourceLocation declaratorStart =
          findDeclaratorStart(group.front());
      if (declaratorStart.isValid())
        markRemoval({clang::SourceRange(declaratorStart, end)}, sources);
      return;
    }
    const clang::SourceLocation semi = findSemiAfterLocation(end, context);
    const clang::SourceLocation statementEnd = semi.isValid() ? semi : end;
    std::vector<clang::SourceRange> ranges{
        clang::SourceRange(start, statementEnd)};
    addCommentRanges(ranges, group.front(), start, statementEnd);
    markRemoval(std::move(ranges), sources);
    return;
  }

  // Declarators before the first used one go with the comma that follows
  // them; every later unused one goes with the comma before it. Cutting at
  // the declarator's first token keeps `*` and `&` with the right name.
  std::vector<clang::SourceRange> ranges;
  // Take `int a, *b, c, d;` with only b used, so `firstUsed` is 1. This step cuts `a,`, and the
  // loop below cuts `, c` and then `, d`, which leaves `int *b;`.
  if (firstUsed > 0) {
    const clang::SourceLocation begin = findDeclaratorStart(group.front());
    const clang::SourceLocation comma = findTokenAfterLocation(
        getExpansionEnd(sourceManager, group[firstUsed - 1]), context,
        clang::tok::comma);
    if (begin.isValid() && comma.isValid())
      ranges.emplace_back(begin, comma);
  }
  for (std::size_t j = firstUsed + 1; j < count; ++j) {
    if (used[j])
      continue;
    // The comma is looked for after the previous declarator, removed or not, so neighbouring cuts
    // meet without overlapping. If it is not found, the unused declarator keeps its text.
    const clang::SourceLocation comma =
        findTokenAfterLocation(getExpansionEnd(sourceManager, group[j - 1]),
                               context, clang::tok::comma);
    const clang::SourceLocation declaratorEnd =
        getExpansionEnd(sourceManager, group[j]);
    if (comma.isValid() && declaratorEnd.isFileID())
      ranges.emplace_back(comma, declaratorEnd);
  }
  // Partial cuts never take a whole macro invocation: they stay inside the
  // file text between the declarators.
  for (const clang::SourceRange &range : ranges)
    rangeRewriter.removeRange(range);
}

} // namespace velmo::internal
