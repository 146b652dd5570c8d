#include "usage/names_in_kept_branches.h"

#include <map>

#include "clang/Basic/IdentifierTable.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Token.h"
#include "llvm/ADT/STLExtras.h"

namespace velmo::internal {
namespace {

/// A token of a branch or of a macro body, as the reading needs it.
struct Word {
  clang::tok::TokenKind kind = clang::tok::unknown;
  /// The identifier, or the spelling of a literal.
  llvm::StringRef text;
  bool startsLine = false;
  bool spaceBefore = false;

  bool isIdentifier() const { return kind == clang::tok::raw_identifier; }
  bool is(llvm::StringRef word) const { return isIdentifier() && text == word; }
};

/// Function-like macros by name, and the object-like ones whose text ends
/// in a member access: what follows their use is written where the text
/// cannot tell.
struct MacroShapes {
  std::set<std::string> functionLike;
  std::set<std::string> endInAccess;
};

clang::LangOptions branchLanguage() {
  clang::LangOptions language;
  language.CPlusPlus = language.CPlusPlus11 = language.CPlusPlus14 = true;
  language.CPlusPlus17 = language.CPlusPlus20 = true;
  language.Digraphs = true;
  return language;
}

bool isAccess(clang::tok::TokenKind kind) {
  return kind == clang::tok::period || kind == clang::tok::arrow ||
         kind == clang::tok::coloncolon;
}

/// The user-defined suffix of a literal's spelling, or empty: what follows
/// a number's digits or a string's closing quote from its first `_` (the
/// program's suffixes must begin with one).
llvm::StringRef literalSuffix(const Word &word) {
  llvm::StringRef text = word.text;
  if (word.kind == clang::tok::numeric_constant) {
    const std::size_t underscore = text.find('_');
    return underscore == llvm::StringRef::npos ? llvm::StringRef()
                                               : text.substr(underscore);
  }
  if (clang::tok::isStringLiteral(word.kind) ||
      word.kind == clang::tok::char_constant ||
      word.kind == clang::tok::utf8_char_constant ||
      word.kind == clang::tok::utf16_char_constant ||
      word.kind == clang::tok::utf32_char_constant ||
      word.kind == clang::tok::wide_char_constant) {
    const std::size_t quote = text.find_last_of("\"'");
    if (quote != llvm::StringRef::npos && quote + 1 < text.size() &&
        text[quote + 1] == '_')
      return text.substr(quote + 1);
  }
  return {};
}

std::vector<Word> readRange(const clang::SourceManager &sourceManager,
                            clang::SourceRange range) {
  const auto [file, beginOffset] =
      sourceManager.getDecomposedLoc(range.getBegin());
  const auto [endFile, endOffset] =
      sourceManager.getDecomposedLoc(range.getEnd());
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  std::vector<Word> words;
  if (invalid || endFile != file || beginOffset > text.size())
    return words;
  const clang::LangOptions language = branchLanguage();
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file), language,
                     text.begin(), text.begin() + beginOffset, text.end());
  for (clang::Token token;;) {
    lexer.LexFromRawLexer(token);
    if (token.is(clang::tok::eof) ||
        sourceManager.getFileOffset(token.getLocation()) > endOffset)
      break;
    Word word;
    word.kind = token.getKind();
    if (token.is(clang::tok::raw_identifier))
      word.text = token.getRawIdentifier();
    else if (token.isLiteral() && token.getLiteralData() != nullptr)
      word.text = llvm::StringRef(token.getLiteralData(), token.getLength());
    word.startsLine = token.isAtStartOfLine();
    word.spaceBefore = token.hasLeadingSpace();
    words.push_back(word);
  }
  return words;
}

std::vector<Word> readBody(const clang::MacroInfo &info) {
  std::vector<Word> words;
  for (const clang::Token &token : info.tokens()) {
    Word word;
    if (const clang::IdentifierInfo *identifier = token.getIdentifierInfo()) {
      word.kind = clang::tok::raw_identifier;
      word.text = identifier->getName();
    } else {
      word.kind = token.getKind();
      if (token.isLiteral() && token.getLiteralData() != nullptr)
        word.text = llvm::StringRef(token.getLiteralData(), token.getLength());
    }
    words.push_back(word);
  }
  return words;
}

/// Whether the identifier at `i` is the name that a class, enumeration or
/// alias definition introduces.
bool declaresName(const std::vector<Word> &words, std::size_t i) {
  if (i == 0 || i + 1 >= words.size())
    return false;
  const Word &before = words[i - 1];
  const Word &after = words[i + 1];
  if (before.is("using"))
    return after.kind == clang::tok::equal;
  const bool classKey = before.is("struct") || before.is("class") ||
                        before.is("union") || before.is("enum");
  return classKey && (after.kind == clang::tok::l_brace ||
                      after.kind == clang::tok::colon || after.is("final"));
}

/// Reads one run of words into the branch: its own text, or the replacement
/// list of a macro it reaches.
class WordReader {
public:
  WordReader(const std::vector<Word> &words, const MacroShapes &shapes,
             KeptBranch &branch)
      : words(words), shapes(shapes), branch(branch) {}

  /// `declarations` says whether a name's first appearance may declare it.
  void read(llvm::ArrayRef<const clang::IdentifierInfo *> macroParams,
            bool declarations, std::set<std::string> &spelled,
            std::set<std::string> &firstSeen) {
    // A body's parameters are its own; those of a branch's `#define` line
    // only shape what its pastes form (the branch's text reads as it did).
    std::vector<llvm::StringRef> params;
    for (const clang::IdentifierInfo *param : macroParams)
      params.push_back(param->getName());
    const std::vector<llvm::StringRef> ownParams = params;
    bool inDirective = false;
    int depth = 0;
    std::size_t anyUntil = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const Word &word = words[i];
      if (word.startsLine) {
        inDirective = word.kind == clang::tok::hash;
        if (declarations)
          params = inDirective ? readDefineParams(i)
                               : std::vector<llvm::StringRef>();
      }
      if (!inDirective) {
        depth += word.kind == clang::tok::l_brace;
        depth -= word.kind == clang::tok::r_brace;
        branch.unbalanced = branch.unbalanced || depth < 0;
      }
      if (word.kind == clang::tok::hashhash && i > 0 && i + 1 < words.size())
        readPaste(i, params);
      const llvm::StringRef suffix = literalSuffix(word);
      if (!suffix.empty())
        branch.literalSuffixes.insert(suffix.str());
      if (!word.isIdentifier())
        continue;
      readNamespaceName(i);
      if (shapes.functionLike.count(word.text.str()) != 0 &&
          i + 1 < words.size() && words[i + 1].kind == clang::tok::l_paren)
        anyUntil = std::max(anyUntil, matchingParen(i + 1));
      if (llvm::is_contained(ownParams, word.text))
        continue;
      std::string name = word.text.str();
      spelled.insert(name);
      const bool first = firstSeen.insert(name).second;
      if (declarations && first && declaresName(words, i)) {
        declared.insert(name);
        continue;
      }
      if (declared.count(name) != 0)
        continue;
      branch.uses[name] |= i < anyUntil ? anyPlace : placeOf(i);
    }
    branch.unbalanced = branch.unbalanced || (declarations && depth != 0);
  }

private:
  unsigned placeOf(std::size_t i) const {
    std::size_t before = i;
    // `x.template get<0>()`, `p->~T()`: the access is further back.
    while (before > 0 && (words[before - 1].is("template") ||
                          words[before - 1].kind == clang::tok::tilde))
      --before;
    if (before == 0)
      return plainName;
    const Word &previous = words[before - 1];
    if (previous.kind == clang::tok::period ||
        previous.kind == clang::tok::arrow)
      return memberName;
    if (previous.kind == clang::tok::coloncolon)
      return qualifiedName;
    if (previous.isIdentifier() &&
        shapes.endInAccess.count(previous.text.str()) != 0)
      return anyPlace;
    return plainName;
  }

  std::size_t matchingParen(std::size_t open) const {
    int depth = 0;
    for (std::size_t i = open; i < words.size(); ++i) {
      depth += words[i].kind == clang::tok::l_paren;
      depth -= words[i].kind == clang::tok::r_paren;
      if (depth == 0)
        return i;
    }
    return words.size();
  }

  /// The parameters of a `#define NAME(a, b)` line starting at `hash`.
  std::vector<llvm::StringRef> readDefineParams(std::size_t hash) const {
    std::vector<llvm::StringRef> params;
    std::size_t i = hash + 1;
    if (i + 2 >= words.size() || !words[i].is("define") ||
        words[i + 2].kind != clang::tok::l_paren || words[i + 2].spaceBefore)
      return params;
    for (i += 3; i < words.size() && !words[i].startsLine &&
                 words[i].kind != clang::tok::r_paren;
         ++i) {
      if (words[i].isIdentifier())
        params.push_back(words[i].text);
    }
    return params;
  }

  void readPaste(std::size_t at, const std::vector<llvm::StringRef> &params) {
    // The chain `a ## b ## c` is read once, from its first `##`.
    if (at >= 2 && words[at - 2].kind == clang::tok::hashhash)
      return;
    auto part = [&](const Word &word) {
      if (word.isIdentifier() && llvm::is_contained(params, word.text))
        return std::string();
      return word.text.str();
    };
    PastePattern pattern{part(words[at - 1])};
    for (std::size_t i = at;
         i + 1 < words.size() && words[i].kind == clang::tok::hashhash; i += 2)
      pattern.push_back(part(words[i + 1]));
    branch.pastes.push_back(std::move(pattern));
  }

  /// `using namespace a::b;` and `namespace x = a::b;` name `b`.
  void readNamespaceName(std::size_t i) {
    const bool directive = words[i].is("using") && i + 1 < words.size() &&
                           words[i + 1].is("namespace");
    const bool alias = words[i].is("namespace") && i + 2 < words.size() &&
                       words[i + 1].isIdentifier() &&
                       words[i + 2].kind == clang::tok::equal;
    if (!directive && !alias)
      return;
    llvm::StringRef last;
    for (std::size_t j = directive ? i + 2 : i + 3; j < words.size(); ++j) {
      if (words[j].isIdentifier())
        last = words[j].text;
      else if (words[j].kind != clang::tok::coloncolon)
        break;
    }
    if (!last.empty())
      branch.namespaces.insert(last.str());
  }

  const std::vector<Word> &words;
  const MacroShapes &shapes;
  KeptBranch &branch;
  std::set<std::string> declared;
};

/// Each macro once per branch: the judge expands the bodies of the macros
/// the branch names where the parse did not, and those of the macros those
/// bodies name in turn. The parameters are the macro's own.
void readMacroBodies(
    const std::map<std::string, std::vector<const clang::MacroInfo *>> &byName,
    const MacroShapes &shapes, const std::set<std::string> &written,
    KeptBranch &branch, std::set<std::string> &spelled) {
  std::set<std::string> visited;
  std::vector<std::string> pending(written.begin(), written.end());
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    auto found = byName.find(name);
    if (found == byName.end() || !visited.insert(name).second)
      continue;
    for (const clang::MacroInfo *info : found->second) {
      const std::vector<Word> words = readBody(*info);
      std::set<std::string> firstSeen;
      WordReader(words, shapes, branch)
          .read(info->params(), false, spelled, firstSeen);
      pending.insert(pending.end(), firstSeen.begin(), firstSeen.end());
    }
  }
}

MacroShapes shapesOf(const std::vector<MacroBody> &macros,
                     const std::vector<std::vector<Word>> &branchWords) {
  MacroShapes shapes;
  for (const MacroBody &macro : macros) {
    if (macro.info == nullptr)
      continue;
    if (macro.info->isFunctionLike())
      shapes.functionLike.insert(macro.name);
    else if (!macro.info->tokens().empty() &&
             isAccess(macro.info->tokens().back().getKind()))
      shapes.endInAccess.insert(macro.name);
  }
  // A branch's own `#define F(` lines: the parse never read them.
  for (const std::vector<Word> &words : branchWords) {
    for (std::size_t i = 0; i + 3 < words.size(); ++i) {
      if (words[i].kind == clang::tok::hash && words[i].startsLine &&
          words[i + 1].is("define") && words[i + 2].isIdentifier() &&
          words[i + 3].kind == clang::tok::l_paren && !words[i + 3].spaceBefore)
        shapes.functionLike.insert(words[i + 2].text.str());
    }
  }
  return shapes;
}

/// A paste whose every operand is a parameter forms a name out of the
/// arguments: any name that begins or ends with one the branch writes.
void widenBlindPastes(KeptBranch &branch) {
  std::vector<PastePattern> pastes;
  for (PastePattern &pattern : branch.pastes) {
    if (llvm::any_of(pattern,
                     [](const std::string &part) { return !part.empty(); })) {
      pastes.push_back(std::move(pattern));
      continue;
    }
    for (const auto &[name, places] : branch.uses) {
      pastes.push_back({name, ""});
      pastes.push_back({"", name});
    }
  }
  branch.pastes = std::move(pastes);
}

} // namespace

bool pasteCanForm(const PastePattern &pattern, llvm::StringRef name) {
  // Literal parts in order; an empty part stands for any text, a macro
  // argument (an empty one included).
  std::size_t at = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::string &part = pattern[i];
    if (part.empty())
      continue;
    const bool anchoredStart = i == 0;
    const bool anchoredEnd = i + 1 == pattern.size();
    if (anchoredStart) {
      if (!name.startswith(part))
        return false;
      at = part.size();
      if (anchoredEnd)
        return name.size() == part.size();
      continue;
    }
    if (anchoredEnd)
      return name.size() >= at + part.size() && name.endswith(part);
    const std::size_t found = name.find(part, at);
    if (found == llvm::StringRef::npos)
      return false;
    at = found + part.size();
  }
  return true;
}

KeptBranchNames
collectNamesInKeptBranches(const clang::SourceManager &sourceManager,
                           const std::vector<clang::SourceRange> &skippedRanges,
                           const std::vector<clang::SourceRange> &keptBlocks,
                           const std::vector<MacroBody> &macros) {
  // A skipped range begins at the `#` of the directive that opened it,
  // before the directive word where the block's record begins, and one
  // range covers every #elif skipped on the way to the next branch taken.
  // A range overlaps the block it belongs to; no other block.
  std::vector<clang::SourceRange> ranges;
  for (const clang::SourceRange &skipped : skippedRanges) {
    const unsigned begin = sourceManager.getFileOffset(skipped.getBegin());
    const unsigned end = sourceManager.getFileOffset(skipped.getEnd());
    for (const clang::SourceRange &kept : keptBlocks) {
      if (begin <= sourceManager.getFileOffset(kept.getEnd()) &&
          sourceManager.getFileOffset(kept.getBegin()) <= end) {
        ranges.push_back(skipped);
        break;
      }
    }
  }
  std::vector<std::vector<Word>> branchWords;
  for (const clang::SourceRange &range : ranges)
    branchWords.push_back(readRange(sourceManager, range));
  const MacroShapes shapes = shapesOf(macros, branchWords);
  std::map<std::string, std::vector<const clang::MacroInfo *>> byName;
  for (const MacroBody &macro : macros) {
    if (macro.info != nullptr)
      byName[macro.name].push_back(macro.info);
  }

  KeptBranchNames names;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    KeptBranch branch;
    branch.range = ranges[i];
    // A name that the branch first declares (`struct segtree {`, `using
    // is_integral =`) is the branch's own there: the judge that compiles the
    // branch needs no other declaration of it.
    std::set<std::string> firstSeen;
    WordReader(branchWords[i], shapes, branch)
        .read({}, true, names.spelled, firstSeen);
    readMacroBodies(byName, shapes, firstSeen, branch, names.spelled);
    widenBlindPastes(branch);
    names.branches.push_back(std::move(branch));
  }
  return names;
}

} // namespace velmo::internal
