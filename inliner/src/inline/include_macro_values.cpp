/*
 * Works out which header names a macro could stand for at an include directive in skipped text.
 * ValueCollector first lists the file's directives up to that include with a raw lexer, since the
 * preprocessor records no definitions from skipped branches. If the nearest definition inside the
 * skipped range settles the value, the search starts from its body alone; otherwise the listed
 * definitions and the preprocessor's macro history are both searched. Aliases send addBody and
 * addMacro back into each other, and both fill one shared list. A single unusable definition
 * empties the whole answer.
 */
#include "inline/include_macro_values.h"

#include <algorithm>
#include <optional>
#include <set>

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"

#include "support/source_location.h"

namespace velmo::internal {
namespace {

// An alias chain longer than this is no header name a program means.
constexpr int maxAliasDepth = 8;

// The raw_identifier test must come first: raw tokens hold only their spelling, while tokens from
// a MacroInfo carry an IdentifierInfo. Punctuation and literals give an empty string.
std::string wordOf(const clang::Token &token) {
  if (token.is(clang::tok::raw_identifier))
    return token.getRawIdentifier().str();
  if (const clang::IdentifierInfo *info = token.getIdentifierInfo())
    return info->getName().str();
  return {};
}

/// What one object-like definition's body says: a header name, another
/// macro's name, or neither.
struct DefinitionBody {
  std::optional<IncludeMacroValue> header;
  std::string alias;
};

DefinitionBody readBody(const clang::SourceManager &sourceManager,
                        const std::vector<clang::Token> &body) {
  DefinitionBody read;
  auto textOf = [&](clang::SourceLocation begin, clang::SourceLocation end) {
    return getFileText(sourceManager, begin, end);
  };
  if (body.size() == 1 && body[0].is(clang::tok::string_literal)) {
    const clang::SourceLocation begin = body[0].getLocation();
    // A raw string has the same token kind but starts with R, so the quote test refuses it. For
    // "a/b.h" the outer characters go and a/b.h is left, with any escapes untouched.
    if (const std::optional<llvm::StringRef> text = textOf(
            begin,
            begin.getLocWithOffset(static_cast<int>(body[0].getLength()))))
      if (text->size() >= 2 && text->front() == '"')
        read.header =
            IncludeMacroValue{text->substr(1, text->size() - 2).str(), false};
  } else if (body.size() >= 3 && body.front().is(clang::tok::less) &&
             body.back().is(clang::tok::greater)) {
    // The source text between the brackets is taken whole because <sys/types.h> is many tokens and
    // spaces count in a header name. A line feed there, from a spliced line, is refused.
    if (const std::optional<llvm::StringRef> text =
            textOf(body.front().getLocation().getLocWithOffset(1),
                   body.back().getLocation()))
      if (!text->empty() && !text->contains('\n'))
        read.header = IncludeMacroValue{text->str(), true};
  } else if (body.size() == 1) {
    // A lone number or sign gives an empty alias, which addBody rejects.
    read.alias = wordOf(body[0]);
  }
  return read;
}

/// A directive of the file that bears on a macro's value.
struct FileDirective {
  unsigned offset;
  enum Kind { Define, Undef, Conditional } kind;
  std::string name;
  /// For a definition: function-like, so no name an include may use.
  bool functionLike = false;
  std::vector<clang::Token> body;
};

/// The #define, #undef and conditional directives of the file before offset
/// end, in order, as the raw lexer reads them (skipped branches and all).
std::vector<FileDirective> directivesBefore(clang::Preprocessor &preprocessor,
                                            clang::FileID file, unsigned end) {
  clang::SourceManager &sourceManager = preprocessor.getSourceManager();
  std::vector<FileDirective> directives;
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid)
    return directives;
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file),
                     preprocessor.getLangOpts(), text.begin(), text.begin(),
                     text.end());
  clang::Token token;
  lexer.LexFromRawLexer(token);
  while (token.isNot(clang::tok::eof) &&
         sourceManager.getFileOffset(token.getLocation()) < end) {
    if (!token.is(clang::tok::hash) || !token.isAtStartOfLine()) {
      lexer.LexFromRawLexer(token);
      continue;
    }
    FileDirective directive;
    directive.offset = sourceManager.getFileOffset(token.getLocation());
    std::vector<clang::Token> line;
    // Lines joined by a backslash stay one directive, as only a token after a real line end is at
    // the start of a line. The loop leaves token on the next line's first token, so the continue
    // statements below must not lex again.
    for (lexer.LexFromRawLexer(token);
         token.isNot(clang::tok::eof) && !token.isAtStartOfLine();
         lexer.LexFromRawLexer(token))
      line.push_back(token);
    if (line.empty() || !line[0].is(clang::tok::raw_identifier))
      continue;
    const llvm::StringRef word = line[0].getRawIdentifier();
    if (word == "define" || word == "undef") {
      if (line.size() < 2)
        continue;
      directive.kind =
          word == "define" ? FileDirective::Define : FileDirective::Undef;
      directive.name = wordOf(line[1]);
      std::size_t bodyStart = 2;
      // #define F(x) is function-like, but #define F (x) is an object-like macro with the body
      // (x); only the space tells them apart.
      if (line.size() > 2 && line[2].is(clang::tok::l_paren) &&
          !line[2].hasLeadingSpace())
        directive.functionLike = true;
      directive.body.assign(line.begin() + static_cast<long>(bodyStart),
                            line.end());
    } else if (word == "if" || word == "ifdef" || word == "ifndef" ||
               word == "elif" || word == "elifdef" || word == "elifndef" ||
               word == "else" || word == "endif") {
      directive.kind = FileDirective::Conditional;
    } else {
      continue;
    }
    directives.push_back(std::move(directive));
  }
  return directives;
}

class ValueCollector {
public:
  ValueCollector(clang::Preprocessor &preprocessor,
                 clang::SourceLocation hashLoc)
      : preprocessor(preprocessor),
        sourceManager(preprocessor.getSourceManager()), hashLoc(hashLoc) {
    const auto [file, offset] = sourceManager.getDecomposedLoc(hashLoc);
    directives = directivesBefore(preprocessor, file, offset);
  }

  /// The one definition in [skippedBegin, hashLoc) that no directive between
  /// it and hashLoc can change, if any.
  const FileDirective *decidingDefinition(llvm::StringRef macro,
                                          unsigned skippedBegin) const {
    // Goes back from the include, so the nearest directive wins. With #define H "a.h", #if and
    // #endif before it, the #endif comes up first and the result is null, which sends the caller
    // to the wider search.
    for (auto directive = directives.rbegin(); directive != directives.rend();
         ++directive) {
      if (directive->offset < skippedBegin ||
          directive->kind == FileDirective::Conditional)
        return nullptr;
      if (directive->name == macro)
        return directive->kind == FileDirective::Define ? &*directive : nullptr;
    }
    return nullptr;
  }

  /// Adds the values of the body; false when it names no header.
  bool addBody(const std::vector<clang::Token> &body, bool functionLike,
               int depth) {
    if (functionLike)
      return false;
    const DefinitionBody read = readBody(sourceManager, body);
    if (read.header) {
      // The same definition can be met twice, in the file's list and in the preprocessor's
      // history.
      if (std::find(values.begin(), values.end(), *read.header) == values.end())
        values.push_back(*read.header);
      return true;
    }
    return !read.alias.empty() && addMacro(read.alias, depth + 1);
  }

  /// Adds every value the macro's definitions before hashLoc give it.
  bool addMacro(const std::string &macro, int depth) {
    // The macro asked for has depth 0, so eight aliases may follow it and a ninth fails.
    if (depth > maxAliasDepth)
      return false;
    // Names are never removed, so a cycle such as A to B to A ends here. True is the right answer
    // because the first visit adds the values; a pure cycle leaves the list empty.
    if (!visiting.insert(macro).second)
      return true;
    bool any = false;
    for (const FileDirective &directive : directives) {
      if (directive.kind != FileDirective::Define || directive.name != macro)
        continue;
      if (!addBody(directive.body, directive.functionLike, depth))
        return false;
      any = true;
    }
    // The history adds definitions from headers and the command line. Builtin macros have no valid
    // location and are passed over, as are definitions placed after the include.
    clang::IdentifierInfo *identifier = preprocessor.getIdentifierInfo(macro);
    for (const clang::MacroDirective *directive =
             preprocessor.getLocalMacroDirectiveHistory(identifier);
         directive != nullptr; directive = directive->getPrevious()) {
      const clang::MacroInfo *info = directive->getMacroInfo();
      if (info == nullptr || directive->getLocation().isInvalid() ||
          !sourceManager.isBeforeInTranslationUnit(directive->getLocation(),
                                                   hashLoc))
        continue;
      const std::vector<clang::Token> body(info->tokens_begin(),
                                           info->tokens_end());
      if (!addBody(body, info->isFunctionLike(), depth))
        return false;
      any = true;
    }
    return any;
  }

  std::vector<IncludeMacroValue> values;

private:
  clang::Preprocessor &preprocessor;
  clang::SourceManager &sourceManager;
  clang::SourceLocation hashLoc;
  std::vector<FileDirective> directives;
  std::set<std::string> visiting;
};

} // namespace

std::vector<IncludeMacroValue>
includeMacroValues(clang::Preprocessor &preprocessor,
                   clang::SourceLocation hashLoc, llvm::StringRef macro,
                   clang::SourceLocation skippedBegin) {
  ValueCollector collector(preprocessor, hashLoc);
  // Only offsets are compared, so skippedBegin has to lie in the same file as hashLoc.
  const unsigned skippedOffset =
      preprocessor.getSourceManager().getFileOffset(skippedBegin);
  bool found = false;
  if (const FileDirective *deciding =
          collector.decidingDefinition(macro, skippedOffset))
    found = collector.addBody(deciding->body, deciding->functionLike, 0);
  else
    found = collector.addMacro(macro.str(), 0);
  // The list may already hold names from definitions read before the failing one, so they are
  // dropped here.
  if (!found)
    return {};
  return std::move(collector.values);
}

} // namespace velmo::internal
