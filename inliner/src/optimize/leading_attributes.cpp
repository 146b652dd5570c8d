#include "optimize/leading_attributes.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "clang/AST/Attr.h"
#include "clang/AST/DeclBase.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

namespace velmo::internal {
namespace {

struct RawToken {
  clang::tok::TokenKind kind;
  unsigned offset;
  llvm::StringRef identifier;
  /// A directive stands between this token and the one before.
  bool afterDirective;
};

/// The main file's tokens outside preprocessor directives: a `#define` of
/// `[[nodiscard]]` must not read as an attribute of the next line.
std::vector<RawToken> lexOutsideDirectives(const clang::SourceManager &sm,
                                           const clang::LangOptions &options) {
  std::vector<RawToken> tokens;
  const clang::FileID file = sm.getMainFileID();
  bool invalid = false;
  const llvm::StringRef text = sm.getBufferData(file, &invalid);
  if (invalid)
    return tokens;
  clang::Lexer lexer(sm.getLocForStartOfFile(file), options, text.begin(),
                     text.begin(), text.end());
  bool inDirective = false;
  bool directiveSeen = false;
  clang::Token token;
  for (lexer.LexFromRawLexer(token); !token.is(clang::tok::eof);
       lexer.LexFromRawLexer(token)) {
    if (token.isAtStartOfLine()) {
      inDirective = token.is(clang::tok::hash);
      directiveSeen = directiveSeen || inDirective;
    }
    if (inDirective)
      continue;
    llvm::StringRef identifier;
    if (token.is(clang::tok::raw_identifier))
      identifier = token.getRawIdentifier();
    tokens.push_back({token.getKind(), sm.getFileOffset(token.getLocation()),
                      identifier, directiveSeen});
    directiveSeen = false;
  }
  return tokens;
}

/// The index just past the token that closes the bracket opened at `open`
/// (of kind `left`), or 0 when it does not close or a directive interrupts.
std::size_t skipBalanced(const std::vector<RawToken> &tokens, std::size_t open,
                         clang::tok::TokenKind left,
                         clang::tok::TokenKind right) {
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (i > open && tokens[i].afterDirective)
      return 0;
    if (tokens[i].kind == left)
      ++depth;
    else if (tokens[i].kind == right && --depth == 0)
      return i + 1;
  }
  return 0;
}

/// The index just past the attribute specifier at `i`, or 0 when none
/// starts there. `[[` opens one only when its own `]]` closes it, which a
/// lambda in a subscript (`a[[] { return 0; }()]`) does not.
std::size_t skipSpecifier(const std::vector<RawToken> &tokens, std::size_t i) {
  const auto kindAt = [&](std::size_t k) {
    return k < tokens.size() ? tokens[k].kind : clang::tok::eof;
  };
  if (kindAt(i) == clang::tok::l_square &&
      kindAt(i + 1) == clang::tok::l_square && !tokens[i + 1].afterDirective) {
    const std::size_t inner =
        skipBalanced(tokens, i + 1, clang::tok::l_square, clang::tok::r_square);
    if (inner == 0 || kindAt(inner) != clang::tok::r_square ||
        tokens[inner].afterDirective)
      return 0;
    return inner + 1;
  }
  if (kindAt(i) != clang::tok::raw_identifier ||
      kindAt(i + 1) != clang::tok::l_paren || tokens[i + 1].afterDirective)
    return 0;
  const llvm::StringRef name = tokens[i].identifier;
  if (name != "alignas" && name != "__attribute__" && name != "__attribute" &&
      name != "__declspec")
    return 0;
  return skipBalanced(tokens, i + 1, clang::tok::l_paren, clang::tok::r_paren);
}

} // namespace

void LeadingAttributes::index() {
  indexed = true;
  const std::vector<RawToken> tokens =
      lexOutsideDirectives(sourceManager, langOptions);
  std::size_t sequenceStart = 0;
  std::size_t sequenceEnd = 0;
  for (std::size_t i = 0; i < tokens.size();) {
    const std::size_t end = skipSpecifier(tokens, i);
    if (end == 0) {
      ++i;
      continue;
    }
    if (i != sequenceEnd || tokens[i].afterDirective)
      sequenceStart = i;
    sequenceEnd = end;
    if (end < tokens.size() && !tokens[end].afterDirective)
      sequenceStarts[tokens[end].offset] = tokens[sequenceStart].offset;
    i = end;
  }
}

clang::SourceLocation LeadingAttributes::extend(clang::SourceLocation begin) {
  if (begin.isInvalid() || !begin.isFileID() ||
      !sourceManager.isInMainFile(begin))
    return begin;
  if (!indexed)
    index();
  const auto found = sequenceStarts.find(sourceManager.getFileOffset(begin));
  if (found == sequenceStarts.end())
    return begin;
  return sourceManager.getLocForStartOfFile(sourceManager.getMainFileID())
      .getLocWithOffset(static_cast<int>(found->second));
}

clang::SourceLocation LeadingAttributes::extend(clang::SourceLocation begin,
                                                const clang::Decl &decl) {
  begin = extend(begin);
  if (!decl.hasAttrs())
    return begin;
  // Each step may bring the next macro's invocation right before `begin`.
  for (bool moved = true; moved;) {
    moved = false;
    for (const clang::Attr *attr : decl.getAttrs()) {
      const clang::SourceLocation written = attr->getLocation();
      if (!written.isMacroID())
        continue;
      const clang::CharSourceRange invocation =
          sourceManager.getExpansionRange(written);
      if (!invocation.getBegin().isFileID() ||
          !sourceManager.isBeforeInTranslationUnit(invocation.getBegin(),
                                                   begin))
        continue;
      const std::optional<clang::Token> next = clang::Lexer::findNextToken(
          invocation.getEnd(), sourceManager, langOptions);
      if (!next || next->getLocation() != begin)
        continue;
      begin = extend(invocation.getBegin());
      moved = true;
    }
  }
  return begin;
}

} // namespace velmo::internal
