// The header inliner's side of the branches that this run skips: a user
// header included in a skipped branch of a block whose conditions a judge
// decides (#ifdef _WIN32, #if __cplusplus >= ...) gets its own copy there, so
// a compiler that takes that branch finds the header's text.
#include "inline/track_macro.h"

#include <algorithm>
#include <filesystem>

#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/HeaderSearch.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/raw_ostream.h"

#include "inline/include_macro_values.h"
#include "support/source_location.h"

namespace velmo::internal {

void TrackMacro::If(clang::SourceLocation loc, clang::SourceRange,
                    ConditionValueKind) {
  noteBranch(loc, true);
}

void TrackMacro::Ifdef(clang::SourceLocation loc, const clang::Token &,
                       const clang::MacroDefinition &) {
  noteBranch(loc, true);
}

void TrackMacro::Ifndef(clang::SourceLocation loc, const clang::Token &,
                        const clang::MacroDefinition &) {
  noteBranch(loc, true);
}

void TrackMacro::Elif(clang::SourceLocation loc, clang::SourceRange,
                      ConditionValueKind, clang::SourceLocation) {
  noteBranch(loc, false);
}

void TrackMacro::Elifdef(clang::SourceLocation loc, const clang::Token &,
                         const clang::MacroDefinition &) {
  noteBranch(loc, false);
}

void TrackMacro::Elifdef(clang::SourceLocation loc, clang::SourceRange,
                         clang::SourceLocation) {
  noteBranch(loc, false);
}

void TrackMacro::Elifndef(clang::SourceLocation loc, const clang::Token &,
                          const clang::MacroDefinition &) {
  noteBranch(loc, false);
}

void TrackMacro::Elifndef(clang::SourceLocation loc, clang::SourceRange,
                          clang::SourceLocation) {
  noteBranch(loc, false);
}

void TrackMacro::Else(clang::SourceLocation, clang::SourceLocation) {
  flushClosedBlock();
}

void TrackMacro::Endif(clang::SourceLocation loc, clang::SourceLocation) {
  flushClosedBlock();
  if (!isUserLocation(loc) || blocks.empty())
    return;
  closedBlock = std::move(blocks.back());
  blocks.pop_back();
  conditions.closeBlock(closedBlock->opening, loc, closedBlock->kept);
}

// What the user's files define and undefine inside blocks, and what they save
// and restore, may be what a kept block changes for the judge.
void TrackMacro::MacroDefined(const clang::Token &macroNameTok,
                              const clang::MacroDirective *) {
  if (isUserLocation(macroNameTok.getLocation()))
    conditions.noteMacroChange(macroNameTok.getIdentifierInfo()->getName());
}

void TrackMacro::MacroUndefined(const clang::Token &macroNameTok,
                                const clang::MacroDefinition &,
                                const clang::MacroDirective *) {
  if (isUserLocation(macroNameTok.getLocation()))
    conditions.noteMacroChange(macroNameTok.getIdentifierInfo()->getName());
}

void TrackMacro::PragmaDirective(clang::SourceLocation loc,
                                 clang::PragmaIntroducerKind) {
  if (isUserLocation(loc))
    conditions.notePragma(loc);
}

void TrackMacro::HasInclude(clang::SourceLocation loc, llvm::StringRef, bool,
                            clang::OptionalFileEntryRef file,
                            clang::SrcMgr::CharacteristicKind fileType) {
  if (file && fileType == clang::SrcMgr::C_User)
    conditions.noteUserHasInclude(loc);
}

// clang reports a skipped range after the directive that ends it: an #else
// or #elif of the open block, or the #endif just seen.
void TrackMacro::SourceRangeSkipped(clang::SourceRange range,
                                    clang::SourceLocation) {
  if (!isUserLocation(range.getBegin()) || !range.getBegin().isFileID() ||
      !range.getEnd().isFileID())
    return;
  if (closedBlock) {
    closedBlock->skipped.push_back(range);
    flushClosedBlock();
  } else if (!blocks.empty()) {
    blocks.back().skipped.push_back(range);
  }
}

// A block is kept as the optimizer keeps it: one of its conditions is one a
// judge decides. Only the whole block tells, so its ranges wait for its end.
void TrackMacro::noteBranch(clang::SourceLocation loc, bool opening) {
  flushClosedBlock();
  if (!isUserLocation(loc) || !loc.isFileID())
    return;
  if (opening) {
    blocks.emplace_back();
    blocks.back().opening = loc;
    conditions.openBlock();
  }
  if (blocks.empty() || blocks.back().kept)
    return;
  blocks.back().kept = conditions.isKept(loc);
}

void TrackMacro::flushClosedBlock() {
  if (!closedBlock)
    return;
  const OpenBlock block = std::move(*closedBlock);
  closedBlock.reset();
  if (!block.kept || !state.rebuildForSkippedBranch)
    return;
  for (const clang::SourceRange &range : block.skipped)
    copySkippedInclusions(range);
}

// The #include "name" and #include <name> lines of the range, nested blocks
// and all: a judge may take any of them. An #include MACRO gives one
// inclusion, at the same place, for each header name the macro may hold
// there (includeMacroValues); other names that come from macros stay as
// written.
std::vector<TrackMacro::SkippedInclusion>
TrackMacro::inclusionsIn(clang::SourceRange range) const {
  const auto [file, beginOffset] =
      sourceManager.getDecomposedLoc(range.getBegin());
  const auto [endFile, endOffset] =
      sourceManager.getDecomposedLoc(range.getEnd());
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  std::vector<SkippedInclusion> inclusions;
  if (invalid || endFile != file || endOffset > text.size() ||
      beginOffset > endOffset)
    return inclusions;
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file),
                     preprocessor.getLangOpts(), text.begin(),
                     text.begin() + beginOffset, text.end());
  clang::Token token;
  for (lexer.LexFromRawLexer(token); token.isNot(clang::tok::eof);) {
    const unsigned offset = sourceManager.getFileOffset(token.getLocation());
    if (offset >= endOffset)
      break;
    if (!token.is(clang::tok::hash) || !token.isAtStartOfLine()) {
      lexer.LexFromRawLexer(token);
      continue;
    }
    const clang::SourceLocation hashLoc = token.getLocation();
    lexer.LexFromRawLexer(token);
    if (token.isAtStartOfLine() || !token.is(clang::tok::raw_identifier) ||
        token.getRawIdentifier() != "include")
      continue;
    std::size_t open =
        sourceManager.getFileOffset(token.getLocation()) + token.getLength();
    while (open < text.size() && (text[open] == ' ' || text[open] == '\t'))
      ++open;
    if (open < text.size() && text[open] != '"' && text[open] != '<') {
      lexer.LexFromRawLexer(token);
      if (token.isAtStartOfLine() || token.is(clang::tok::eof))
        continue;
      clang::Token next;
      lexer.LexFromRawLexer(next);
      if (next.isAtStartOfLine() || next.is(clang::tok::eof))
        appendMacroInclusions(token, hashLoc, range.getBegin(), inclusions);
      token = next;
      continue;
    }
    if (open >= text.size())
      continue;
    const bool angled = text[open] == '<';
    const std::size_t close =
        text.find_first_of(angled ? ">\n" : "\"\n", open + 1);
    if (close == llvm::StringRef::npos || text[close] == '\n' ||
        close >= endOffset)
      continue;
    inclusions.push_back(
        {hashLoc,
         sourceManager.getLocForStartOfFile(file).getLocWithOffset(close + 1),
         text.substr(open + 1, close - open - 1).str(), angled});
  }
  return inclusions;
}

// The inclusions of `#include MACRO`, token being the word after "include"
// and the last one of the directive.
void TrackMacro::appendMacroInclusions(
    const clang::Token &token, clang::SourceLocation hashLoc,
    clang::SourceLocation skippedBegin,
    std::vector<SkippedInclusion> &inclusions) const {
  if (!token.is(clang::tok::raw_identifier))
    return;
  const clang::SourceLocation nameEnd =
      token.getLocation().getLocWithOffset(static_cast<int>(token.getLength()));
  for (IncludeMacroValue &value : includeMacroValues(
           preprocessor, hashLoc, token.getRawIdentifier(), skippedBegin))
    inclusions.push_back(
        {hashLoc, nameEnd, std::move(value.fileName), value.angled});
}

// Each copy is text that this run skips, so the line markers inside it
// would be skipped too: the line after the range gets one instead, which
// gives the lines after the copies their own numbers back.
void TrackMacro::copySkippedInclusions(clang::SourceRange range) {
  const clang::FileID file = sourceManager.getFileID(range.getBegin());
  clang::OptionalFileEntryRef includer =
      sourceManager.getFileEntryRefForID(file);
  // The file clang reads now; the predefines buffer can stay on the stack
  // above it.
  auto open =
      std::find_if(openFiles.rbegin(), openFiles.rend(),
                   [&](const OpenFile &other) { return other.id == file; });
  if (open == openFiles.rend() || !includer)
    return;
  const std::size_t firstRecord = open->firstRecord;
  bool copied = false;
  const std::vector<SkippedInclusion> inclusions = inclusionsIn(range);
  // The inclusions of one directive (the names an #include MACRO may read)
  // replace it together or not at all.
  for (auto first = inclusions.begin(); first != inclusions.end();) {
    const auto last = std::find_if(first, inclusions.end(),
                                   [&](const SkippedInclusion &next) {
                                     return next.hashLoc != first->hashLoc;
                                   });
    std::vector<MarkedText> texts;
    for (auto inclusion = first; inclusion != last; ++inclusion) {
      std::optional<MarkedText> text =
          rebuildSkippedInclusion(*inclusion, *includer);
      if (!text)
        break;
      texts.push_back(std::move(*text));
    }
    if (texts.size() == static_cast<std::size_t>(last - first)) {
      for (MarkedText &text : texts) {
        IncludeRecord record;
        record.hashLoc = first->hashLoc;
        record.fileNameEnd = first->fileNameEnd;
        record.path = fileKey(sourceManager, *includer);
        record.text = std::move(text);
        record.conditional = true;
        insertRecord(std::move(record), firstRecord, false);
        copied = true;
      }
    }
    first = last;
  }
  if (!copied)
    return;
  const auto [endFile, endOffset] =
      sourceManager.getDecomposedLoc(range.getEnd());
  const unsigned line = sourceManager.getLineNumber(endFile, endOffset);
  const clang::SourceLocation next =
      sourceManager.translateLineCol(endFile, line + 1, 1);
  const clang::PresumedLoc presumed = sourceManager.getPresumedLoc(next);
  if (presumed.isInvalid() || sourceManager.getFileOffset(next) <= endOffset)
    return;
  IncludeRecord marker;
  marker.hashLoc = next;
  marker.fileNameEnd = next;
  marker.path = fileKey(sourceManager, *includer);
  marker.enterMarker =
      lineDirective(presumed.getLine(), presumed.getFilename()) + "\n";
  insertRecord(std::move(marker), firstRecord, true);
}

std::optional<MarkedText>
TrackMacro::rebuildSkippedInclusion(const SkippedInclusion &inclusion,
                                    clang::FileEntryRef includer) {
  clang::HeaderSearch &search = preprocessor.getHeaderSearchInfo();
  const std::pair<const clang::FileEntry *, const clang::DirectoryEntry *>
      includers[] = {
          {&includer.getFileEntry(), &includer.getDir().getDirEntry()}};
  clang::ConstSearchDirIterator directory = nullptr;
  const clang::OptionalFileEntryRef found =
      search.LookupFile(inclusion.fileName, inclusion.hashLoc, inclusion.angled,
                        nullptr, &directory, includers, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr);
  // A header this run cannot find may be the judge's own; a system header
  // keeps its line as it does in a taken branch.
  if (!found ||
      search.getFileDirFlavor(&found->getFileEntry()) != clang::SrcMgr::C_User)
    return std::nullopt;
  const std::string key = fileKey(sourceManager, *found);
  std::vector<std::string> &rebuilding = state.headers->rebuilding;
  if (std::find(rebuilding.begin(), rebuilding.end(), key) != rebuilding.end())
    return std::nullopt;
  rebuilding.push_back(key);
  std::optional<MarkedText> text = state.rebuildForSkippedBranch(
      std::filesystem::absolute(found->getName().str()).string(), state);
  rebuilding.pop_back();
  if (!text) {
    const clang::PresumedLoc where =
        sourceManager.getPresumedLoc(inclusion.hashLoc);
    llvm::errs() << "Warning: " << (where.isValid() ? where.getFilename() : "")
                 << ":" << (where.isValid() ? where.getLine() : 0) << ": \""
                 << inclusion.fileName
                 << "\" is included in a branch that this build skips and "
                    "cannot be inlined there; the submission keeps its "
                    "#include line\n";
    return std::nullopt;
  }
  return text;
}

// The records of the current file stay in the order of their places; a
// marker goes before a directive at its place.
void TrackMacro::insertRecord(IncludeRecord record, std::size_t first,
                              bool beforeEqual) {
  const unsigned offset = sourceManager.getFileOffset(record.hashLoc);
  auto placeOf = [this](const IncludeRecord &other) {
    return sourceManager.getFileOffset(other.hashLoc);
  };
  auto begin = state.records.begin() + static_cast<std::ptrdiff_t>(first);
  auto at = beforeEqual ? std::find_if(begin, state.records.end(),
                                       [&](const IncludeRecord &other) {
                                         return placeOf(other) >= offset;
                                       })
                        : std::find_if(begin, state.records.end(),
                                       [&](const IncludeRecord &other) {
                                         return placeOf(other) > offset;
                                       });
  state.records.insert(at, std::move(record));
}

} // namespace velmo::internal
