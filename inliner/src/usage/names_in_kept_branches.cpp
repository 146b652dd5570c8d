#include "usage/names_in_kept_branches.h"

#include <map>

#include "clang/Basic/IdentifierTable.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Token.h"
#include "llvm/ADT/STLExtras.h"

namespace velmo::internal {
namespace {

/// Whether the identifier at `i` is the name that a class, enumeration or
/// alias definition introduces.
bool declaresName(const std::vector<clang::Token> &tokens, std::size_t i) {
  auto wordAt = [&](std::size_t at) {
    return tokens[at].is(clang::tok::raw_identifier)
               ? tokens[at].getRawIdentifier()
               : llvm::StringRef();
  };
  if (i == 0 || i + 1 >= tokens.size())
    return false;
  const llvm::StringRef before = wordAt(i - 1);
  const clang::Token &after = tokens[i + 1];
  if (before == "using")
    return after.is(clang::tok::equal);
  const bool classKey = before == "struct" || before == "class" ||
                        before == "union" || before == "enum";
  return classKey && (after.isOneOf(clang::tok::l_brace, clang::tok::colon) ||
                      wordAt(i + 1) == "final");
}

void collectNames(const clang::SourceManager &sourceManager,
                  clang::SourceRange range, KeptBranchNames &names) {
  const auto [file, beginOffset] =
      sourceManager.getDecomposedLoc(range.getBegin());
  const auto [endFile, endOffset] =
      sourceManager.getDecomposedLoc(range.getEnd());
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid || endFile != file || beginOffset > text.size())
    return;
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file),
                     clang::LangOptions(), text.begin(),
                     text.begin() + beginOffset, text.end());
  std::vector<clang::Token> tokens;
  for (clang::Token token;;) {
    lexer.LexFromRawLexer(token);
    if (token.is(clang::tok::eof) ||
        sourceManager.getFileOffset(token.getLocation()) > endOffset)
      break;
    tokens.push_back(token);
  }
  // A name that the branch first declares (`struct segtree {`, `using
  // is_integral =`) is the branch's own there: the judge that compiles the
  // branch needs no other declaration of it.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].is(clang::tok::raw_identifier))
      continue;
    std::string name = tokens[i].getRawIdentifier().str();
    names.spelled.insert(name);
    if (!seen.insert(name).second)
      continue;
    if (!declaresName(tokens, i))
      names.used.insert(std::move(name));
  }
}

/// A macro that a kept branch expands brings the names of its body, and
/// those of the macros that body expands in turn: the judge expands them
/// where the parse did not. The parameters are the macro's own.
void collectNamesInMacroBodies(const std::vector<MacroBody> &macros,
                               KeptBranchNames &names) {
  std::map<llvm::StringRef, std::vector<const clang::MacroInfo *>> byName;
  for (const MacroBody &macro : macros) {
    if (macro.info != nullptr)
      byName[macro.name].push_back(macro.info);
  }
  std::vector<std::string> pending(names.spelled.begin(), names.spelled.end());
  // Each name enters `pending` once: when it first joins the set.
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    auto found = byName.find(name);
    if (found == byName.end())
      continue;
    for (const clang::MacroInfo *info : found->second) {
      for (const clang::Token &token : info->tokens()) {
        const clang::IdentifierInfo *identifier = token.getIdentifierInfo();
        if (identifier == nullptr ||
            llvm::is_contained(info->params(), identifier))
          continue;
        std::string used = identifier->getName().str();
        names.used.insert(used);
        if (names.spelled.insert(used).second)
          pending.push_back(std::move(used));
      }
    }
  }
}

} // namespace

KeptBranchNames
collectNamesInKeptBranches(const clang::SourceManager &sourceManager,
                           const std::vector<clang::SourceRange> &skippedRanges,
                           const std::vector<clang::SourceRange> &keptBlocks,
                           const std::vector<MacroBody> &macros) {
  KeptBranchNames names;
  // A skipped range begins at the `#` of the directive that opened it,
  // before the directive word where the block's record begins, and one
  // range covers every #elif skipped on the way to the next branch taken.
  // A range overlaps the block it belongs to; no other block.
  for (const clang::SourceRange &skipped : skippedRanges) {
    const unsigned begin = sourceManager.getFileOffset(skipped.getBegin());
    const unsigned end = sourceManager.getFileOffset(skipped.getEnd());
    for (const clang::SourceRange &kept : keptBlocks) {
      if (begin <= sourceManager.getFileOffset(kept.getEnd()) &&
          sourceManager.getFileOffset(kept.getBegin()) <= end) {
        collectNames(sourceManager, skipped, names);
        break;
      }
    }
  }
  collectNamesInMacroBodies(macros, names);
  return names;
}

} // namespace velmo::internal
