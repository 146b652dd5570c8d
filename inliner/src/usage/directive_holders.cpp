#include "usage/directive_holders.h"

#include <algorithm>
#include <optional>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"

#include "support/source_location.h"
#include "usage/type_use_walker.h"

namespace velmo::internal {
namespace {

/// Whether a line of the text is a `#define` or an `#undef`.
bool holdsMacroDirective(llvm::StringRef text) {
  while (!text.empty()) {
    auto [line, rest] = text.split('\n');
    line = line.ltrim(" \t");
    if (line.consume_front("#")) {
      line = line.ltrim(" \t");
      if (line.startswith("define") || line.startswith("undef"))
        return true;
    }
    text = rest;
  }
  return false;
}

class DirectiveHolderFinder {
public:
  DirectiveHolderFinder(const clang::SourceManager &sourceManager,
                        const std::vector<clang::SourceRange> &keptBlocks,
                        OptimizerState &state)
      : sourceManager(sourceManager), keptBlocks(keptBlocks), state(state) {}

  void visit(clang::Decl *decl) {
    if (decl == nullptr || !hasTextInBlock(decl))
      return;
    const clang::SourceLocation begin = getExpansionStart(sourceManager, decl);
    if (begin.isInvalid() || !sourceManager.isInMainFile(begin))
      return;
    const clang::SourceLocation end = getExpansionEnd(sourceManager, decl);
    if (holdsMacroDefinitions(sourceManager, begin, end) ||
        breaksAKeptBlock(sourceManager, keptBlocks, begin, end))
      keep(decl);
    visitMembers(decl);
  }

  /// A declaration that stays whole keeps what it uses. A class or a
  /// namespace stays as a shell whose members go or stay one by one (the
  /// members that hold the directives are met on their own), so only what
  /// the shell itself names must stay: a class's bases.
  void keep(clang::Decl *decl) {
    if (llvm::isa<clang::FunctionDecl, clang::FunctionTemplateDecl,
                  clang::TypeAliasDecl, clang::TypeAliasTemplateDecl,
                  clang::VarTemplateDecl, clang::ConceptDecl, clang::EnumDecl>(
            decl)) {
      state.declsToKeep.insert(decl);
      return;
    }
    if (const auto *classTemplate =
            llvm::dyn_cast<clang::ClassTemplateDecl>(decl))
      decl = classTemplate->getTemplatedDecl();
    const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl);
    if (record == nullptr || !record->isThisDeclarationADefinition())
      return;
    auto use = [this](clang::Decl *to) { state.declsToKeep.insert(to); };
    for (const clang::CXXBaseSpecifier &base : record->bases())
      TypeUseWalker(use).walk(base.getType());
  }

  void visitMembers(clang::Decl *decl) {
    if (const auto *described = llvm::dyn_cast<clang::TemplateDecl>(decl))
      decl = described->getTemplatedDecl();
    if (decl == nullptr || llvm::isa<clang::FunctionDecl>(decl))
      return;
    if (const auto *context = llvm::dyn_cast<clang::DeclContext>(decl)) {
      for (clang::Decl *member : context->noload_decls())
        visit(member);
    }
  }

private:
  const clang::SourceManager &sourceManager;
  const std::vector<clang::SourceRange> &keptBlocks;
  OptimizerState &state;
};

} // namespace

bool holdsMacroDefinitions(const clang::SourceManager &sourceManager,
                           clang::SourceLocation begin,
                           clang::SourceLocation end) {
  const std::optional<llvm::StringRef> text =
      getFileText(sourceManager, begin, end);
  return text && holdsMacroDirective(*text);
}

bool breaksAKeptBlock(const clang::SourceManager &sourceManager,
                      const std::vector<clang::SourceRange> &keptBlocks,
                      clang::SourceLocation begin, clang::SourceLocation end) {
  auto inside = [&](clang::SourceLocation location) {
    return !sourceManager.isBeforeInTranslationUnit(location, begin) &&
           !sourceManager.isBeforeInTranslationUnit(end, location);
  };
  return std::any_of(keptBlocks.begin(), keptBlocks.end(),
                     [&](const clang::SourceRange &block) {
                       return inside(block.getBegin()) !=
                              inside(block.getEnd());
                     });
}

void keepDirectiveHolders(clang::ASTContext &context,
                          const std::vector<clang::SourceRange> &keptBlocks,
                          OptimizerState &state) {
  DirectiveHolderFinder finder(context.getSourceManager(), keptBlocks, state);
  // With precompiled headers the scope is what this parse declared, and the
  // headers' declarations are never loaded for the walk.
  for (clang::Decl *top : context.getTraversalScope()) {
    if (llvm::isa<clang::TranslationUnitDecl>(top))
      finder.visitMembers(top);
    else
      finder.visit(top);
  }
}

} // namespace velmo::internal
