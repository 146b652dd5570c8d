/*
 * Finds pairs of blocks of one namespace that can become one block and marks the braces and
 * headers between them for removal. The walk keeps a stack of blocks that have closed; a block
 * that opens is compared with the top, and a match is recorded as a join. Since a block is pushed
 * after its children, popping it uncovers its last inner block, ready to be compared with the
 * first inner block of the later one. markJoins then tests the recorded joins, in order, against
 * the rewriter's marks.
 */
#include "optimize/namespace_merger.h"

#include "clang/AST/ASTContext.h"
#include "clang/Lex/Lexer.h"

#include "support/source_location.h"

namespace velmo::internal {
namespace {

/// A block written `namespace a::b {` shares its one `}` with the blocks of
/// the other names; removing that brace for a join would close nothing.
bool isPartOfNestedNameDefinition(const clang::NamespaceDecl *block) {
  if (block->isNested())
    return true;
  // In `namespace a::b {` only `b` answers isNested; `a` is recognized by having `b` as a member.
  for (const clang::Decl *member : block->decls()) {
    if (const auto *inner = llvm::dyn_cast<clang::NamespaceDecl>(member);
        inner != nullptr && inner->isNested())
      return true;
  }
  return false;
}

} // namespace

bool NamespaceMerger::isInMainFile(const clang::Decl *decl) const {
  const clang::SourceLocation begin = decl->getSourceRange().getBegin();
  return begin.isValid() && sourceManager.isInMainFile(begin);
}

bool NamespaceMerger::TraverseDecl(clang::Decl *decl) {
  // The children go first and the block is pushed after them: `a { b {} }` leaves `b`, then `a` on
  // top. Pushing before the walk would compare a block's children with the block itself.
  const bool result = Base::TraverseDecl(decl);
  if (decl == nullptr || !isInMainFile(decl) || !isKept(decl))
    return result;
  if (auto *block = llvm::dyn_cast<clang::NamespaceDecl>(decl)) {
    namespaceStack.push_back(block);
    return result;
  }
  if (!hasTextInBlock(decl))
    return result;
  const clang::DeclContext *context = decl->getLexicalDeclContext();
  // A kept declaration directly in a namespace or at file level ends the adjacency of the blocks
  // closed so far. Class members and locals do not count here, because the declaration around them
  // is tested after them.
  if (context != nullptr &&
      (context->isNamespace() || context->isTranslationUnit()))
    std::deque<clang::NamespaceDecl *>().swap(namespaceStack);
  return result;
}

bool NamespaceMerger::VisitNamespaceDecl(clang::NamespaceDecl *block) {
  if (!isInMainFile(block) || !isKept(block) || namespaceStack.empty())
    return true;
  clang::NamespaceDecl *previous = namespaceStack.back();
  if (previous->getCanonicalDecl() != block->getCanonicalDecl())
    return true;
  // Text that a macro produced cannot be cut apart from the rest of the
  // invocation.
  if (previous->getRBraceLoc().isMacroID() ||
      block->getBeginLoc().isMacroID() ||
      isPartOfNestedNameDefinition(previous) ||
      isPartOfNestedNameDefinition(block))
    return true;

  const clang::ASTContext &context = block->getASTContext();
  const clang::SourceLocation name = findTokenAfterLocation(
      block->getBeginLoc(), context, clang::tok::raw_identifier);
  const clang::SourceLocation brace =
      findTokenAfterLocation(name, context, clang::tok::l_brace);
  if (name.isInvalid() || brace.isInvalid())
    return true;

  int enclosingJoin = -1;
  if (const auto *enclosing = llvm::dyn_cast<clang::NamespaceDecl>(
          block->getLexicalDeclContext())) {
    auto found = joinOfLaterBlock.find(enclosing);
    if (found != joinOfLaterBlock.end())
      enclosingJoin = found->second;
  }
  // The index is taken before the push, so it is the one the new join gets. Outer blocks are
  // visited first, hence enclosingJoin is smaller than the join's own index.
  joinOfLaterBlock[block] = static_cast<int>(joins.size());
  joins.push_back(Join{previous->getRBraceLoc(),
                       clang::SourceRange(block->getBeginLoc(), brace),
                       enclosingJoin});
  namespaceStack.pop_back();
  return true;
}

bool NamespaceMerger::onlyRemovedTextBetween(
    clang::SourceLocation closingBrace, clang::SourceLocation opening,
    const clang::LangOptions &langOptions) const {
  const auto [file, braceOffset] = sourceManager.getDecomposedLoc(closingBrace);
  const auto [openingFile, openingOffset] =
      sourceManager.getDecomposedLoc(opening);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  // Offsets of two buffers say nothing about the text between them.
  if (invalid || openingFile != file || openingOffset > text.size() ||
      braceOffset + 1 > openingOffset)
    return false;
  // Raw lexing skips whitespace and comments but returns the `#` and words of a directive as
  // tokens, so an `#include` that stays prevents the join while a comment does not.
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                     text.begin(), text.begin() + braceOffset + 1, text.end());
  clang::Token token;
  for (;;) {
    lexer.LexFromRawLexer(token);
    if (token.is(clang::tok::eof) ||
        sourceManager.getFileOffset(token.getLocation()) >= openingOffset)
      return true;
    if (!rewriter.isRangeRemoved(
            clang::SourceRange(token.getLocation(), token.getLocation())))
      return false;
  }
}

void NamespaceMerger::markJoins(const clang::LangOptions &langOptions) {
  std::vector<bool> marked(joins.size(), false);
  for (std::size_t i = 0; i < joins.size(); ++i) {
    const Join &join = joins[i];
    // The enclosing join was settled earlier in this loop. Once marked, its `}` and `namespace a
    // {` count as removed text, which lets the test below pass for the inner pair.
    if (join.enclosingJoin >= 0 &&
        !marked[static_cast<std::size_t>(join.enclosingJoin)])
      continue;
    if (!onlyRemovedTextBetween(join.closingBrace, join.opening.getBegin(),
                                langOptions))
      continue;
    rewriter.removeRange(join.closingBrace, join.closingBrace);
    // `}  // namespace x` on a line of its own: the comment closed the block
    // that now goes on.
    if (isFirstOnLine(sourceManager, join.closingBrace))
      rewriter.removeRange(
          findTrailingComment(sourceManager, langOptions, join.closingBrace));
    rewriter.removeRange(join.opening);
    marked[i] = true;
  }
}

} // namespace velmo::internal
