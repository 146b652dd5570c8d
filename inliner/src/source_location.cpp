#include "source_location.h"

#include "clang/Lex/Lexer.h"

namespace velmo::internal {

DeclKey getDeclKey(const clang::Decl *decl) {
  const std::uint64_t location = decl->getLocation().getRawEncoding();
  const std::uint64_t kind = static_cast<std::uint32_t>(decl->getKind());
  return location | (kind << 32);
}

std::unique_ptr<clang::tooling::FixedCompilationDatabase>
createCompilationDatabase(const std::vector<std::string> &options) {
  std::vector<const char *> arguments;
  arguments.reserve(options.size() + 1);
  arguments.push_back("--");
  for (const std::string &option : options)
    arguments.push_back(option.c_str());
  int count = static_cast<int>(arguments.size());
  std::string error;
  return clang::tooling::FixedCompilationDatabase::loadFromCommandLine(
      count, arguments.data(), error, ".");
}

clang::SourceLocation getExpansionStart(const clang::SourceManager &sourceManager,
                                        const clang::Decl *decl) {
  clang::SourceLocation begin = decl->getSourceRange().getBegin();
  if (begin.isMacroID())
    begin = sourceManager.getExpansionRange(begin).getBegin();
  return begin;
}

clang::SourceLocation getExpansionEnd(const clang::SourceManager &sourceManager,
                                      const clang::Decl *decl) {
  clang::SourceLocation end = decl->getSourceRange().getEnd();
  if (end.isMacroID())
    end = sourceManager.getExpansionRange(end).getEnd();
  return end;
}

clang::SourceLocation findTokenAfterLocation(clang::SourceLocation location,
                                             const clang::ASTContext &context,
                                             clang::tok::TokenKind kind) {
  if (location.isInvalid())
    return {};
  const clang::SourceManager &sourceManager = context.getSourceManager();
  const clang::LangOptions &langOptions = context.getLangOpts();
  if (location.isMacroID()) {
    clang::SourceLocation expansionEnd;
    if (!clang::Lexer::isAtEndOfMacroExpansion(location, sourceManager, langOptions,
                                               &expansionEnd))
      return {};
    location = expansionEnd;
  }
  const clang::SourceLocation afterToken =
      clang::Lexer::getLocForEndOfToken(location, 0, sourceManager, langOptions);
  if (afterToken.isInvalid())
    return {};
  const auto [file, offset] = sourceManager.getDecomposedLoc(afterToken);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid)
    return {};
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                     text.begin(), text.begin() + offset, text.end());
  clang::Token token;
  lexer.LexFromRawLexer(token);
  if (token.getKind() != kind)
    return {};
  return token.getLocation();
}

clang::SourceLocation findSemiAfterLocation(clang::SourceLocation location,
                                            const clang::ASTContext &context) {
  return findTokenAfterLocation(location, context, clang::tok::semi);
}

} // namespace velmo::internal
