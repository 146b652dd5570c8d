/*
 * Turns clang's declarations and source locations into keys, positions and pieces of file text,
 * and builds the fixed compile command. Many of the helpers split a location into a file and an
 * offset, fetch that file's buffer, and then either scan it by hand or start a raw lexer at the
 * offset. A raw lexer reads the text as written, without expanding macros, so locations inside a
 * macro are first mapped to the file or turned down. When no answer exists, these helpers return
 * an empty optional, an invalid location or range, or false, which callers must check.
 */
#include "support/source_location.h"

#include <algorithm>
#include <string_view>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclBase.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Tooling/CompilationDatabase.h"

#ifndef VELMO_CLANG_RESOURCE_DIR
#error "VELMO_CLANG_RESOURCE_DIR must name clang's resource directory"
#endif

namespace velmo::internal {

namespace {

// Tooling would derive the resource directory from our own executable's path,
// where no builtin headers live; a set-up that brings its own headers says
// -nostdinc and needs none.
bool needsResourceDir(const std::vector<std::string> &clangOptions) {
  return std::none_of(
      clangOptions.begin(), clangOptions.end(), [](const std::string &option) {
        std::string_view text = option;
        // The 13 characters of "-resource-dir" are compared as a prefix, which covers both
        // "-resource-dir=x" and the form with the value in the next argument. "-nostdinc" must
        // match whole, so "-nostdinc++" does not count.
        return text == "-nostdinc" || text.substr(0, 13) == "-resource-dir";
      });
}

} // namespace

// The location fills the low 32 bits and the kind the bits above: location 0x50 with kind 3 gives
// 0x300000050. The kind keeps apart a function template and the function inside it, which share a
// location. Declarations of the same kind at one location, such as a function and its
// instantiation, get the same key. Keys from different source managers cannot be compared.
DeclKey getDeclKey(const clang::Decl *decl) {
  DeclKey location = decl->getLocation().getRawEncoding();
  DeclKey kind = static_cast<std::uint32_t>(decl->getKind());
  return location | (kind << 32);
}

bool SourceLocationComparator::operator()(clang::SourceLocation a,
                                          clang::SourceLocation b) const {
  // Orders by where the text comes in the translation unit, so a header's content sorts at the
  // point of its #include. The raw encodings do not promise that order.
  return sourceManager->isBeforeInTranslationUnit(a, b);
}

std::unique_ptr<clang::tooling::FixedCompilationDatabase>
createCompilationDatabase(const std::vector<std::string> &clangOptions) {
  // The argument list holds a pointer into this string, so it must live until the database has
  // been loaded.
  std::string resourceDirOption = "-resource-dir=" VELMO_CLANG_RESOURCE_DIR;
  // Everything after "--" becomes the fixed compile command.
  std::vector<const char *> arguments{"--"};
  for (const std::string &option : clangOptions)
    arguments.push_back(option.c_str());
  if (needsResourceDir(clangOptions))
    arguments.push_back(resourceDirOption.c_str());

  // A variable is needed because the call takes the count by reference and lowers it to the
  // arguments before "--".
  int argumentCount = static_cast<int>(arguments.size());
  std::string errorMessage;
  return clang::tooling::FixedCompilationDatabase::loadFromCommandLine(
      argumentCount, arguments.data(), errorMessage, ".");
}

clang::SourceLocation
getExpansionStart(const clang::SourceManager &sourceManager,
                  const clang::Decl *decl) {
  clang::SourceLocation begin = decl->getSourceRange().getBegin();
  // For a declaration that begins inside a macro, this is the place in the file where the
  // outermost macro is invoked.
  if (begin.isMacroID())
    begin = sourceManager.getExpansionRange(begin).getBegin();
  return begin;
}

clang::SourceLocation getExpansionEnd(const clang::SourceManager &sourceManager,
                                      const clang::Decl *decl) {
  clang::SourceLocation end = decl->getSourceRange().getEnd();
  // The result is the start of the last token, not the position after it: for a declaration that
  // ends in M(x), it is the closing parenthesis.
  if (end.isMacroID())
    end = sourceManager.getExpansionRange(end).getEnd();
  return end;
}

std::set<MacroInvocation>
getMacroInvocations(const clang::SourceManager &sourceManager,
                    const clang::Decl *decl) {
  std::set<MacroInvocation> invocations;
  const clang::SourceRange range = decl->getSourceRange();
  // Only the two ends are looked at, so a macro used in the middle of the declaration is not
  // reported. When both ends come from the same invocation the set holds one entry, when they come
  // from two it holds both, and when neither is in a macro it is empty.
  for (clang::SourceLocation location : {range.getBegin(), range.getEnd()}) {
    if (!location.isMacroID())
      continue;
    const clang::CharSourceRange expansion =
        sourceManager.getExpansionRange(location);
    invocations.emplace(expansion.getBegin().getRawEncoding(),
                        expansion.getEnd().getRawEncoding());
  }
  return invocations;
}

// The text runs from begin up to, but not including, end.
std::optional<llvm::StringRef>
getFileText(const clang::SourceManager &sourceManager,
            clang::SourceLocation begin, clang::SourceLocation end) {
  if (begin.isInvalid() || end.isInvalid() || !begin.isFileID() ||
      !end.isFileID())
    return std::nullopt;
  const auto [beginFile, beginOffset] = sourceManager.getDecomposedLoc(begin);
  const auto [endFile, endOffset] = sourceManager.getDecomposedLoc(end);
  // Offsets can be compared only within one file. Equal offsets are allowed and give an empty
  // text.
  if (beginFile != endFile || beginOffset > endOffset)
    return std::nullopt;
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(beginFile, &invalid);
  if (invalid || endOffset > text.size())
    return std::nullopt;
  return text.slice(beginOffset, endOffset);
}

// Finds the line break that ends the directive, or the end of the file. A plain search for the
// next line break would stop too early at a line splice or at a block comment that spans lines.
clang::SourceLocation getDirectiveEnd(const clang::SourceManager &sourceManager,
                                      clang::SourceLocation location) {
  const auto [file, offset] = sourceManager.getDecomposedLoc(location);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid)
    return location;
  std::size_t i = offset;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n')
      break;
    if (c == '\\') {
      // Blanks between the backslash and the line break still make a splice, as clang reads it. A
      // backslash followed by anything else is stepped over as an ordinary character.
      std::size_t next = i + 1;
      while (next < text.size() &&
             (text[next] == ' ' || text[next] == '\t' || text[next] == '\r'))
        ++next;
      if (next < text.size() && text[next] == '\n') {
        i = next + 1;
        continue;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      i = close == llvm::StringRef::npos ? text.size() : close + 2;
      continue;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // A line comment ends the directive at its line break, unless that
      // break is escaped.
      while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        ++i;
      }
      break;
    } else if (c == '"' || c == '\'') {
      // Comment marks inside a literal are plain text, so "a//b" must be skipped as a unit. A
      // backslash is skipped together with the character after it, so an escaped quote does not
      // close the literal.
      std::size_t close = i + 1;
      while (close < text.size() && text[close] != c && text[close] != '\n')
        close += text[close] == '\\' ? 2 : 1;
      i = close + 1;
      continue;
    }
    ++i;
  }
  // The steps past a literal or an escape can carry i beyond the last byte.
  if (i > text.size())
    i = text.size();
  // The line break itself stays, as two characters where it has two.
  if (i > offset && i < text.size() && text[i - 1] == '\r')
    --i;
  return sourceManager.getLocForStartOfFile(file).getLocWithOffset(
      static_cast<int>(i));
}

std::optional<llvm::StringRef>
getConditionText(const clang::SourceManager &sourceManager,
                 clang::SourceRange condition) {
  const clang::SourceLocation last = condition.getEnd();
  if (last.isInvalid() || !last.isFileID())
    return std::nullopt;
  // The end of the range is taken as the start of its last token, so that token's length is added.
  // For the condition A > 10, the end lies at 10 and the length 2 brings the 0 into the text.
  const unsigned length = clang::Lexer::MeasureTokenLength(
      last, sourceManager, clang::LangOptions());
  return getFileText(sourceManager, condition.getBegin(),
                     last.getLocWithOffset(static_cast<int>(length)));
}

// Looks at just the one token that follows the token at location, and returns its place only if it
// is of the wanted kind.
clang::SourceLocation findTokenAfterLocation(clang::SourceLocation location,
                                             const clang::ASTContext &context,
                                             clang::tok::TokenKind wanted) {
  const clang::SourceManager &sourceManager = context.getSourceManager();
  const clang::LangOptions &langOptions = context.getLangOpts();
  if (location.isInvalid())
    return {};

  if (location.isMacroID()) {
    clang::SourceLocation expansionEnd;
    // Within a macro, the next token lies in the file only if location is at the last token of the
    // expansion. Otherwise more of the macro's body follows, and there is no answer.
    if (!clang::Lexer::isAtEndOfMacroExpansion(location, sourceManager,
                                               langOptions, &expansionEnd))
      return {};
    location = expansionEnd;
  }

  location = clang::Lexer::getLocForEndOfToken(location, /*Offset=*/0,
                                               sourceManager, langOptions);
  if (location.isInvalid())
    return {};

  std::pair<clang::FileID, unsigned> fileAndOffset =
      sourceManager.getDecomposedLoc(location);
  bool invalid = false;
  llvm::StringRef text =
      sourceManager.getBufferData(fileAndOffset.first, &invalid);
  if (invalid)
    return {};

  clang::Lexer lexer(sourceManager.getLocForStartOfFile(fileAndOffset.first),
                     langOptions, text.begin(),
                     text.begin() + fileAndOffset.second, text.end());
  clang::Token token;
  lexer.LexFromRawLexer(token);
  if (!token.is(wanted))
    return {};
  return token.getLocation();
}

// Returns the comment that follows the token at location on the same line, provided that no other
// token comes after it on that line.
clang::SourceRange
findTrailingComment(const clang::SourceManager &sourceManager,
                    const clang::LangOptions &langOptions,
                    clang::SourceLocation location) {
  if (location.isInvalid() || location.isMacroID())
    return {};
  const clang::SourceLocation after = clang::Lexer::getLocForEndOfToken(
      location, /*Offset=*/0, sourceManager, langOptions);
  if (after.isInvalid())
    return {};
  const auto [file, offset] = sourceManager.getDecomposedLoc(after);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid)
    return {};
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                     text.begin(), text.begin() + offset, text.end());
  // Without this the lexer would skip comments and return the token after them.
  lexer.SetCommentRetentionState(true);
  clang::Token comment;
  lexer.LexFromRawLexer(comment);
  if (!comment.is(clang::tok::comment))
    return {};
  // A lexer started inside a line marks its first token as the start of a
  // line, so the text before the comment tells whether the line ended.
  const llvm::StringRef between =
      text.slice(offset, sourceManager.getFileOffset(comment.getLocation()));
  if (between.contains('\n'))
    return {};
  clang::Token next;
  lexer.LexFromRawLexer(next);
  if (!next.is(clang::tok::eof) && !next.isAtStartOfLine())
    return {};
  // The end is the comment's last character, not the position after it: a comment of length 4 at
  // offset 7 gives 7 to 10.
  return {comment.getLocation(),
          comment.getLocation().getLocWithOffset(
              static_cast<int>(comment.getLength()) - 1)};
}

// Tells whether the declaration has source text of its own. Implicit members have none, and
// template parameters belong to the template's head. An implicit instantiation only points back to
// the text of its template, while explicit specializations and explicit instantiations are written
// out and count.
bool hasTextInBlock(const clang::Decl *decl) {
  if (decl->isImplicit() ||
      llvm::isa<clang::TemplateTypeParmDecl, clang::NonTypeTemplateParmDecl,
                clang::TemplateTemplateParmDecl>(decl))
    return false;
  if (const auto *var = llvm::dyn_cast<clang::VarDecl>(decl))
    return var->getTemplateSpecializationKind() !=
           clang::TSK_ImplicitInstantiation;
  if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl))
    return record->getTemplateSpecializationKind() !=
           clang::TSK_ImplicitInstantiation;
  if (const auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl))
    return function->getTemplateSpecializationKind() !=
           clang::TSK_ImplicitInstantiation;
  return true;
}

// True when only blanks stand between the start of the line and location, which includes offset 0.
bool isFirstOnLine(const clang::SourceManager &sourceManager,
                   clang::SourceLocation location) {
  if (location.isInvalid() || location.isMacroID())
    return false;
  const auto [file, offset] = sourceManager.getDecomposedLoc(location);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid || offset > text.size())
    return false;
  const llvm::StringRef before = text.take_front(offset);
  // A lone carriage return also starts a line here. With no break before location, the line starts
  // at the beginning of the file.
  const std::size_t lineStart = before.find_last_of("\n\r");
  return before.substr(lineStart == llvm::StringRef::npos ? 0 : lineStart + 1)
             .find_first_not_of(" \t\f\v") == llvm::StringRef::npos;
}

clang::SourceLocation findSemiAfterLocation(clang::SourceLocation location,
                                            const clang::ASTContext &context) {
  return findTokenAfterLocation(location, context, clang::tok::semi);
}

} // namespace velmo::internal
