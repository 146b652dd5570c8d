#include "support/kept_conditions.h"

#include <cctype>

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorOptions.h"

#include "support/predefined_macro_table.h"

namespace velmo::internal {
namespace {

/// The tokens of the directive line that holds `location`, from the token at
/// `location` on, read as the preprocessor reads them: comments dropped, a
/// line splice joining the token it cuts, a splice between tokens joining the
/// next line. Nothing for a location that is not in a file.
std::vector<clang::Token> lexLine(const clang::SourceManager &sourceManager,
                                  const clang::LangOptions &langOptions,
                                  clang::SourceLocation location) {
  std::vector<clang::Token> tokens;
  if (location.isInvalid() || !location.isFileID())
    return tokens;
  const auto [file, offset] = sourceManager.getDecomposedLoc(location);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid || offset > text.size())
    return tokens;
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                     text.begin(), text.begin() + offset, text.end());
  clang::Token token;
  for (lexer.LexFromRawLexer(token); token.isNot(clang::tok::eof);
       lexer.LexFromRawLexer(token)) {
    // The first token is marked as the start of a line, as any token a
    // lexer started inside a line reads first.
    if (!tokens.empty() && token.isAtStartOfLine())
      break;
    tokens.push_back(token);
  }
  return tokens;
}

/// An identifier's name without the line splices written inside it.
std::string identifierName(const clang::Token &token,
                           const clang::SourceManager &sourceManager,
                           const clang::LangOptions &langOptions) {
  if (!token.needsCleaning())
    return token.getRawIdentifier().str();
  return clang::Lexer::getSpelling(token, sourceManager, langOptions);
}

/// The preprocessor's own queries of the implementation, and the feature-test
/// macros that the compiler or the library headers define: what they answer
/// is the judge's compiler's to say, whether this parse defines them or not.
bool isFeatureQuery(llvm::StringRef name) {
  return name.startswith("__has_") || name.startswith("__is_target_") ||
         name == "__is_identifier" || name.startswith("__cpp_");
}

/// The name that `push_macro("name")` or `pop_macro("name")` writes, when
/// the tokens after `pragma` are one of them.
std::optional<std::string>
pushedOrPoppedName(const std::vector<clang::Token> &tokens, std::size_t first,
                   const clang::SourceManager &sourceManager,
                   const clang::LangOptions &langOptions) {
  if (tokens.size() < first + 3 ||
      !tokens[first].is(clang::tok::raw_identifier) ||
      !tokens[first + 1].is(clang::tok::l_paren) ||
      !tokens[first + 2].is(clang::tok::string_literal))
    return std::nullopt;
  const std::string pragma =
      identifierName(tokens[first], sourceManager, langOptions);
  if (pragma != "push_macro" && pragma != "pop_macro")
    return std::nullopt;
  const std::string literal =
      clang::Lexer::getSpelling(tokens[first + 2], sourceManager, langOptions);
  if (literal.size() < 2)
    return std::nullopt;
  return literal.substr(1, literal.size() - 2);
}

} // namespace

KeptConditions::KeptConditions(clang::Preprocessor &preprocessor,
                               const std::set<std::string> &keepMacros)
    : preprocessor(preprocessor), keepMacros(keepMacros) {
  for (const auto &[definition, undefines] :
       preprocessor.getPreprocessorOpts().Macros) {
    (void)undefines;
    const std::size_t end = definition.find_first_of("=(");
    optionMacros.insert(definition.substr(0, end));
  }
}

bool KeptConditions::isKept(clang::SourceLocation directive) const {
  const clang::SourceManager &sourceManager = preprocessor.getSourceManager();
  const clang::LangOptions &langOptions = preprocessor.getLangOpts();
  const std::vector<clang::Token> tokens =
      lexLine(sourceManager, langOptions, directive);
  // The first token is the directive's name.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const clang::Token &token = tokens[i];
    if (!token.is(clang::tok::raw_identifier))
      continue;
    const std::string name = identifierName(token, sourceManager, langOptions);
    if (userHasIncludes.count(token.getLocation().getRawEncoding()) != 0 &&
        (name == "__has_include" || name == "__has_include_next"))
      continue;
    if (isJudgeDecided(name))
      return true;
  }
  return false;
}

bool KeptConditions::isJudgeDecided(llvm::StringRef name) const {
  std::set<std::string> seen;
  return isDecided(name, seen);
}

bool KeptConditions::isDecided(llvm::StringRef name,
                               std::set<std::string> &seen) const {
  if (isKeepMacro(name) || isChangedForJudge(name) || isFeatureQuery(name))
    return true;
  // Read by its name, not by where its definition lives: a definition
  // that comes with precompiled headers keeps no mark of the command line.
  if (optionMacros.count(name.str()) != 0)
    return false;
  const clang::MacroInfo *info =
      preprocessor.getMacroInfo(preprocessor.getIdentifierInfo(name));
  if (info == nullptr || info->isBuiltinMacro())
    return isPredefinedMacroName(name);
  const clang::SourceManager &sourceManager = preprocessor.getSourceManager();
  const clang::SourceLocation defined = info->getDefinitionLoc();
  if (defined.isInvalid() || sourceManager.isInSystemHeader(defined))
    return true;
  const clang::PresumedLoc presumed = sourceManager.getPresumedLoc(defined);
  if (presumed.isInvalid() ||
      llvm::StringRef(presumed.getFilename()) == "<built-in>")
    return true;
  if (!seen.insert(name.str()).second)
    return false;
  for (const clang::Token &token : info->tokens()) {
    const clang::IdentifierInfo *identifier = token.getIdentifierInfo();
    if (identifier == nullptr)
      continue;
    const auto params = info->params();
    if (std::find(params.begin(), params.end(), identifier) != params.end())
      continue;
    if (isDecided(identifier->getName(), seen))
      return true;
  }
  return false;
}

bool KeptConditions::isChangedForJudge(llvm::StringRef name) const {
  return changedForJudge.count(name.str()) != 0;
}

void KeptConditions::openBlock() { openBlocks.emplace_back(); }

void KeptConditions::noteMacroChange(llvm::StringRef name) {
  if (!openBlocks.empty())
    openBlocks.back().push_back(name.str());
}

void KeptConditions::noteChanged(llvm::StringRef name) {
  changedForJudge.insert(name.str());
}

void KeptConditions::notePragma(clang::SourceLocation location) {
  const clang::SourceManager &sourceManager = preprocessor.getSourceManager();
  const clang::LangOptions &langOptions = preprocessor.getLangOpts();
  const std::vector<clang::Token> tokens =
      lexLine(sourceManager, langOptions, location);
  std::size_t first = 0;
  if (!tokens.empty() && tokens[0].is(clang::tok::hash))
    first = 1;
  if (tokens.size() <= first || !tokens[first].is(clang::tok::raw_identifier) ||
      identifierName(tokens[first], sourceManager, langOptions) != "pragma")
    return;
  if (const std::optional<std::string> name =
          pushedOrPoppedName(tokens, first + 1, sourceManager, langOptions))
    noteChanged(*name);
}

void KeptConditions::noteUserHasInclude(clang::SourceLocation location) {
  userHasIncludes.insert(location.getRawEncoding());
}

void KeptConditions::closeBlock(clang::SourceLocation opening,
                                clang::SourceLocation endif, bool kept) {
  std::vector<std::string> changed;
  if (!openBlocks.empty()) {
    changed = std::move(openBlocks.back());
    openBlocks.pop_back();
  }
  if (!kept) {
    // The enclosing block holds this one's text too.
    if (!openBlocks.empty())
      openBlocks.back().insert(openBlocks.back().end(), changed.begin(),
                               changed.end());
    return;
  }
  for (const std::string &name : changed)
    noteChanged(name);
  // The branches this parse skipped: their directives were never run.
  const clang::SourceManager &sourceManager = preprocessor.getSourceManager();
  if (!opening.isFileID() || !endif.isFileID())
    return;
  const auto [file, begin] = sourceManager.getDecomposedLoc(opening);
  const auto [endFile, end] = sourceManager.getDecomposedLoc(endif);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid || endFile != file || end > text.size() || begin > end)
    return;
  const clang::LangOptions &langOptions = preprocessor.getLangOpts();
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), langOptions,
                     text.begin(), text.begin() + begin, text.end());
  clang::Token token;
  std::vector<clang::Token> line;
  auto readLine = [&] {
    if (line.size() < 2 || !line[0].is(clang::tok::hash) ||
        !line[1].is(clang::tok::raw_identifier))
      return;
    const std::string directive =
        identifierName(line[1], sourceManager, langOptions);
    if ((directive == "define" || directive == "undef") && line.size() > 2 &&
        line[2].is(clang::tok::raw_identifier))
      noteChanged(identifierName(line[2], sourceManager, langOptions));
    else if (directive == "pragma")
      if (const std::optional<std::string> name =
              pushedOrPoppedName(line, 2, sourceManager, langOptions))
        noteChanged(*name);
  };
  for (lexer.LexFromRawLexer(token); token.isNot(clang::tok::eof);
       lexer.LexFromRawLexer(token)) {
    if (sourceManager.getFileOffset(token.getLocation()) >= end)
      break;
    if (token.isAtStartOfLine()) {
      readLine();
      line.clear();
    }
    line.push_back(token);
  }
  readLine();
}

bool isImplementationMacroName(llvm::StringRef name) {
  if (name == "NDEBUG" || name.contains("__"))
    return true;
  return name.size() > 1 && name[0] == '_' &&
         std::isupper(static_cast<unsigned char>(name[1])) != 0;
}

} // namespace velmo::internal
