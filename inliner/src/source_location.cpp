/*
 * Turns clang's source locations into forms that other code can compare, cut text from or search
 * after. The range helpers first map locations inside macro expansions to the place where the
 * macro was invoked, because text and neighbouring tokens can only be read at file positions.
 * Failures come back as an invalid location, an empty optional or a null pointer, so callers have
 * to check results. The compilation database made here supplies the command line for clang runs.
 */
#include "source_location.h"

#include <algorithm>
#include <string_view>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclBase.h"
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
        // The first test needs the whole word, so -nostdinc++ does not match; the second compares
        // a 13-character prefix and so covers both "-resource-dir=path" and the form with a
        // separate path.
        return text == "-nostdinc" || text.substr(0, 13) == "-resource-dir";
      });
}

} // namespace

DeclKey getDeclKey(const clang::Decl *decl) {
  // Held in 64 bits so that the kind can sit above the 32-bit location: location 100 with kind 5
  // gives 5 * 2^32 + 100 = 21474836580. Declarations of different kinds at one location, such as a
  // function template and its function, thus get different keys.
  DeclKey location = decl->getLocation().getRawEncoding();
  DeclKey kind = static_cast<std::uint32_t>(decl->getKind());
  return location | (kind << 32);
}

bool SourceLocationComparator::operator()(clang::SourceLocation a,
                                          clang::SourceLocation b) const {
  return sourceManager->isBeforeInTranslationUnit(a, b);
}

std::unique_ptr<clang::tooling::FixedCompilationDatabase>
createCompilationDatabase(const std::vector<std::string> &clangOptions) {
  // The argument vector holds bare pointers into this string and into clangOptions, so both must
  // outlive the call that reads them.
  std::string resourceDirOption = "-resource-dir=" VELMO_CLANG_RESOURCE_DIR;
  // Everything after "--" becomes the fixed compile command.
  std::vector<const char *> arguments{"--"};
  for (const std::string &option : clangOptions)
    arguments.push_back(option.c_str());
  if (needsResourceDir(clangOptions))
    arguments.push_back(resourceDirOption.c_str());

  int argumentCount = static_cast<int>(arguments.size());
  std::string errorMessage;
  // The error text is dropped; a caller learns of a failure only from the null result.
  return clang::tooling::FixedCompilationDatabase::loadFromCommandLine(
      argumentCount, arguments.data(), errorMessage, ".");
}

clang::SourceLocation
getExpansionStart(const clang::SourceManager &sourceManager,
                  const clang::Decl *decl) {
  clang::SourceLocation begin = decl->getSourceRange().getBegin();
  if (begin.isMacroID())
    begin = sourceManager.getExpansionRange(begin).getBegin();
  return begin;
}

clang::SourceLocation getExpansionEnd(const clang::SourceManager &sourceManager,
                                      const clang::Decl *decl) {
  // A clang range ends at the start of its last token, not behind it. The result keeps that
  // convention, so text cut up to it lacks the last token.
  clang::SourceLocation end = decl->getSourceRange().getEnd();
  if (end.isMacroID())
    end = sourceManager.getExpansionRange(end).getEnd();
  return end;
}

std::set<MacroInvocation>
getMacroInvocations(const clang::SourceManager &sourceManager,
                    const clang::Decl *decl) {
  std::set<MacroInvocation> invocations;
  const clang::SourceRange range = decl->getSourceRange();
  // Only the two ends of the range are examined; a macro used wholly in between is not reported.
  // When both ends come from one invocation, say 40 to 52, the set keeps a single pair (40, 52).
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

std::optional<llvm::StringRef>
getFileText(const clang::SourceManager &sourceManager,
            clang::SourceLocation begin, clang::SourceLocation end) {
  // Offsets are comparable only within one file, so macro locations and, below, ends in different
  // files are refused.
  if (begin.isInvalid() || end.isInvalid() || !begin.isFileID() ||
      !end.isFileID())
    return std::nullopt;
  const auto [beginFile, beginOffset] = sourceManager.getDecomposedLoc(begin);
  const auto [endFile, endOffset] = sourceManager.getDecomposedLoc(end);
  if (beginFile != endFile || beginOffset > endOffset)
    return std::nullopt;
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(beginFile, &invalid);
  if (invalid || endOffset > text.size())
    return std::nullopt;
  // The end is exclusive: offsets 10 and 14 give 4 bytes, and equal offsets give an empty text
  // rather than nullopt. The result points into the source manager's buffer and must not outlive
  // it.
  return text.slice(beginOffset, endOffset);
}

clang::SourceLocation findTokenAfterLocation(clang::SourceLocation location,
                                             const clang::ASTContext &context,
                                             clang::tok::TokenKind wanted) {
  const clang::SourceManager &sourceManager = context.getSourceManager();
  const clang::LangOptions &langOptions = context.getLangOpts();
  if (location.isInvalid())
    return {};

  if (location.isMacroID()) {
    clang::SourceLocation expansionEnd;
    // Only the last token of an expansion is followed by text in the file. For an earlier one the
    // next token belongs to the macro's expansion, so the search gives up.
    if (!clang::Lexer::isAtEndOfMacroExpansion(location, sourceManager,
                                               langOptions, &expansionEnd))
      return {};
    location = expansionEnd;
  }

  // Moves from the token's start to just past it; lexing from the start would return the same
  // token again.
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

  // The lexer gets the start of the file as well as the position to read from, since it computes
  // token locations as distances from the buffer's start.
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(fileAndOffset.first),
                     langOptions, text.begin(),
                     text.begin() + fileAndOffset.second, text.end());
  clang::Token token;
  lexer.LexFromRawLexer(token);
  // At the end of the file the lexer yields an eof token, which fails this test unless eof was
  // wanted.
  if (!token.is(wanted))
    return {};
  return token.getLocation();
}

clang::SourceLocation findSemiAfterLocation(clang::SourceLocation location,
                                            const clang::ASTContext &context) {
  // For "int x;" with the location at x, offset 4, the name ends at offset 5 and the semicolon
  // found there is returned.
  return findTokenAfterLocation(location, context, clang::tok::semi);
}

} // namespace velmo::internal
