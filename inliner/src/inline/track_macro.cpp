#include "inline/track_macro.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/HeaderSearch.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorLexer.h"

namespace velmo::internal {

std::string fileKey(clang::SourceManager &sourceManager,
                    clang::FileEntryRef file) {
  llvm::StringRef directory = sourceManager.getFileManager().getCanonicalName(
      &file.getDir().getDirEntry());
  llvm::StringRef name = file.getName();
  size_t separator = name.find_last_of("/\\");
  llvm::StringRef lastComponent =
      separator == llvm::StringRef::npos ? name : name.substr(separator + 1);
  return (directory + "/" + lastComponent).str();
}

namespace {

// A name no program writes, the same for every copy of one header. It is
// made from the header's file name and text, never from where it lies, so the
// submission does not change with the folder the workspace is in.
std::string guardMacroName(const std::string &key, const std::string &text) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](llvm::StringRef bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  };
  const size_t separator = key.find_last_of("/\\");
  mix(separator == std::string::npos ? key : key.substr(separator + 1));
  mix(llvm::StringRef("\0", 1));
  mix(text);
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(hash));
  return std::string("VELMO_INCLUDED_") + digits;
}

// g++ and clang skip a UTF-8 byte-order mark at the start of each file they
// read; in the middle of the one inlined file it would be a stray character.
clang::SourceLocation
startAfterByteOrderMark(clang::SourceManager &sourceManager,
                        clang::FileID file) {
  const clang::SourceLocation start = sourceManager.getLocForStartOfFile(file);
  bool invalid = false;
  const llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (!invalid && text.startswith("\xEF\xBB\xBF"))
    return start.getLocWithOffset(3);
  return start;
}

const std::set<std::string> &keepMacrosOf(const InclusionState &state) {
  static const std::set<std::string> none;
  return state.keepMacros != nullptr ? *state.keepMacros : none;
}

} // namespace

TrackMacro::TrackMacro(clang::Preprocessor &preprocessor, InclusionState &state)
    : preprocessor(preprocessor),
      sourceManager(preprocessor.getSourceManager()), state(state),
      conditions(preprocessor, keepMacrosOf(state)) {}

bool TrackMacro::isUserLocation(clang::SourceLocation loc) const {
  if (loc.isInvalid())
    return false;
  clang::SrcMgr::CharacteristicKind kind =
      sourceManager.getFileCharacteristic(loc);
  return kind == clang::SrcMgr::C_User ||
         kind == clang::SrcMgr::C_User_ModuleMap;
}

// A later copy of a system #include may only be dropped when the first copy
// is taken by every compiler the submission meets. Blocks whose condition the
// judge evaluates differently (#ifdef _WIN32, #if __cplusplus >= ...) cannot
// be told apart from others, so any block counts except a file's include
// guard, which every first reading of the inlined header enters.
bool TrackMacro::insideConditionalBlock() const {
  if (!openFiles.empty() && openFiles.back().conditional)
    return true;
  clang::PreprocessorLexer *lexer = preprocessor.getCurrentFileLexer();
  if (lexer == nullptr)
    return false;
  auto depth = lexer->conditional_end() - lexer->conditional_begin();
  if (depth == 0)
    return false;
  if (depth > 1)
    return true;
  return !isIncludeGuard(lexer->getFileID(), lexer->conditional_begin()->IfLoc);
}

// The guard is the file's first directive, "#ifndef NAME", followed at once
// by "#define NAME".
std::optional<TrackMacro::IncludeGuard>
TrackMacro::includeGuardOf(clang::FileID file) const {
  bool invalid = false;
  llvm::StringRef text = sourceManager.getBufferData(file, &invalid);
  if (invalid)
    return std::nullopt;
  clang::Lexer lexer(sourceManager.getLocForStartOfFile(file),
                     preprocessor.getLangOpts(), text.begin(), text.begin(),
                     text.end());
  clang::Token tokens[6];
  for (clang::Token &token : tokens) {
    lexer.LexFromRawLexer(token);
    if (token.is(clang::tok::eof))
      return std::nullopt;
  }
  auto isWord = [](const clang::Token &token, llvm::StringRef word) {
    return token.is(clang::tok::raw_identifier) &&
           token.getRawIdentifier() == word;
  };
  if (tokens[0].is(clang::tok::hash) && isWord(tokens[1], "ifndef") &&
      tokens[2].is(clang::tok::raw_identifier) &&
      tokens[3].is(clang::tok::hash) && tokens[3].isAtStartOfLine() &&
      isWord(tokens[4], "define") &&
      isWord(tokens[5], tokens[2].getRawIdentifier()))
    return IncludeGuard{tokens[2].getRawIdentifier().str(),
                        tokens[0].getLocation(), tokens[1].getLocation()};
  return std::nullopt;
}

// The guard's "#" or "ifndef" is where the directive was reported.
bool TrackMacro::isIncludeGuard(clang::FileID file,
                                clang::SourceLocation ifLoc) const {
  const std::optional<IncludeGuard> guard = includeGuardOf(file);
  return guard && (guard->hashLoc == ifLoc || guard->wordLoc == ifLoc);
}

// Whether the preprocessor reads the file only once however often it is
// included: "#pragma once", or an include guard that clang recognised.
bool TrackMacro::isReadOnce(const clang::FileEntry &file) const {
  clang::HeaderFileInfo &info =
      preprocessor.getHeaderSearchInfo().getFileInfo(&file);
  return info.isPragmaOnce || info.getControllingMacro(nullptr) != nullptr;
}

bool TrackMacro::alreadyIncluded(const std::string &key) const {
  return state.includedFiles->count(key) != 0 ||
         state.outerIncluded.count(key) != 0;
}

// A file name that came out of a macro (#include HEADER) ends inside the
// expansion; the directive then ends after the macro's name or invocation.
clang::SourceLocation
TrackMacro::fileNameEndInFile(clang::SourceLocation hashLoc,
                              clang::SourceLocation fileNameEnd) const {
  clang::FileID file = sourceManager.getFileID(hashLoc);
  if (fileNameEnd.isMacroID()) {
    clang::SourceLocation expansionEnd =
        sourceManager.getExpansionRange(fileNameEnd).getEnd();
    fileNameEnd = clang::Lexer::getLocForEndOfToken(
        expansionEnd, 0, sourceManager, preprocessor.getLangOpts());
  }
  if (fileNameEnd.isInvalid() || sourceManager.getFileID(fileNameEnd) != file)
    return {};
  return fileNameEnd;
}

void TrackMacro::InclusionDirective(
    clang::SourceLocation hashLoc, const clang::Token & /*includeTok*/,
    llvm::StringRef fileName, bool /*isAngled*/,
    clang::CharSourceRange filenameRange, clang::OptionalFileEntryRef file,
    llvm::StringRef /*searchPath*/, llvm::StringRef /*relativePath*/,
    const clang::Module * /*imported*/,
    clang::SrcMgr::CharacteristicKind /*fileType*/) {
  flushClosedBlock();
  pending = PendingInclusion{file ? &file->getFileEntry() : nullptr,
                             std::nullopt, insideConditionalBlock()};
  if (fileName.empty() || !isUserLocation(hashLoc) || !file)
    return;
  // A directive in a buffer without a file is a forced include of the clang
  // options (-include): its header has no place in the submission's text, and
  // the submission would silently lack it.
  clang::FileID directiveFile = sourceManager.getFileID(hashLoc);
  clang::OptionalFileEntryRef directiveEntry =
      sourceManager.getFileEntryRefForID(directiveFile);
  if (!directiveEntry) {
    state.failed = true;
    return;
  }

  IncludeRecord record;
  record.hashLoc = hashLoc;
  record.fileNameEnd = fileNameEndInFile(hashLoc, filenameRange.getEnd());
  record.path = fileKey(sourceManager, *directiveEntry);
  record.conditional = pending->conditional;
  bool invalidBegin = false;
  bool invalidEnd = false;
  const char *begin = sourceManager.getCharacterData(hashLoc, &invalidBegin);
  const char *end =
      record.fileNameEnd.isValid()
          ? sourceManager.getCharacterData(record.fileNameEnd, &invalidEnd)
          : nullptr;
  if (invalidBegin || invalidEnd || begin == nullptr || end == nullptr ||
      end < begin) {
    state.failed = true;
    return;
  }
  record.text.text.assign(begin, end);
  state.records.push_back(std::move(record));
  pending->record = state.records.size() - 1;
}

void TrackMacro::FileSkipped(const clang::FileEntryRef &skippedFile,
                             const clang::Token &filenameTok,
                             clang::SrcMgr::CharacteristicKind /*fileType*/) {
  std::optional<PendingInclusion> inclusion = std::move(pending);
  pending.reset();
  if (!isUserLocation(filenameTok.getLocation()) || !inclusion ||
      !inclusion->record)
    return;
  std::string key = fileKey(sourceManager, skippedFile);
  IncludeRecord &record = state.records[*inclusion->record];
  if (alreadyIncluded(key)) {
    record.text = {};
    return;
  }
  // Its only copies so far sit in conditional blocks: this inclusion gets one
  // too, and a guard around every copy keeps the first one taken the only one.
  if (auto copy = state.conditionalCopies.find(key);
      copy != state.conditionalCopies.end()) {
    record.text = copy->second.text;
    record.enterMarker = copy->second.enterMarker;
    record.resumeMarker = resumeMarker(record);
    noteCopy(key, record, inclusion->conditional, clang::FileID());
  }
  // Without a copy, it was read before through system headers alone: this
  // directive stays, as the first one of its header.
  if (!inclusion->conditional)
    state.includedFiles->insert(key);
}

void TrackMacro::FileChanged(clang::SourceLocation loc, FileChangeReason reason,
                             clang::SrcMgr::CharacteristicKind /*fileType*/,
                             clang::FileID prevFID) {
  if (reason == EnterFile) {
    enterFile(loc);
  } else if (reason == ExitFile) {
    flushClosedBlock();
    exitFile(loc, prevFID);
  }
}

void TrackMacro::enterFile(clang::SourceLocation loc) {
  OpenFile opened{sourceManager.getFileID(loc), state.records.size(),
                  std::nullopt,
                  !openFiles.empty() && openFiles.back().conditional};
  if (pending && pending->file != nullptr &&
      sourceManager.getFileEntryForID(opened.id) == pending->file) {
    opened.includer = pending->record;
    opened.conditional = pending->conditional;
  }
  pending.reset();
  if (state.mainIsInputList && opened.includer &&
      sourceManager.getFileID(state.records[*opened.includer].hashLoc) ==
          sourceManager.getMainFileID())
    state.earlierInputs = *state.includedFiles;
  openFiles.push_back(opened);
}

void TrackMacro::exitFile(clang::SourceLocation resumeLoc,
                          clang::FileID exitedFile) {
  pending.reset();
  auto found =
      std::find_if(openFiles.rbegin(), openFiles.rend(),
                   [&](const OpenFile &open) { return open.id == exitedFile; });
  if (found == openFiles.rend())
    return;
  OpenFile exited = *found;
  openFiles.erase(std::prev(found.base()), openFiles.end());

  clang::OptionalFileEntryRef entry =
      exitedFile.isValid() ? sourceManager.getFileEntryRefForID(exitedFile)
                           : std::nullopt;
  // Only a directive recorded in a user file gets the exited file's text. The
  // records of a file that returns into a system file go with it: its text
  // has no place in a file of ours.
  if (entry && exited.includer && isUserLocation(resumeLoc)) {
    IncludeRecord &includer = state.records[*exited.includer];
    std::string key = fileKey(sourceManager, *entry);
    if (isUserLocation(sourceManager.getLocForStartOfFile(exitedFile))) {
      // clang read the header again, so the preprocessor does too: it gets a
      // copy each time (an X-macro header), but for a header rebuilt for a
      // skipped branch that the program read once before, and for an input
      // that an earlier input included (each input is a translation unit's
      // text, and the list of inputs is the builder's own), and for a header
      // that an earlier input inlined: its copy there serves the whole
      // submission.
      const bool inputReadBefore = state.mainIsInputList &&
                                   state.includedFiles->count(key) != 0 &&
                                   sourceManager.getFileID(includer.hashLoc) ==
                                       sourceManager.getMainFileID();
      if (inputReadBefore || state.earlierInputs.count(key) != 0 ||
          (state.outerIncluded.count(key) != 0 &&
           isReadOnce(entry->getFileEntry()))) {
        includer.text = {};
      } else {
        includer.text = assembleFileText(exited.firstRecord, exitedFile);
        setMarkers(includer, exitedFile);
        if (includer.conditional)
          state.conditionalCopies.try_emplace(
              key, ConditionalCopy{includer.text, includer.enterMarker});
        else
          state.includedFiles->insert(key);
        noteCopy(key, includer, includer.conditional, exitedFile);
      }
    } else if (alreadyIncluded(key)) {
      includer.text = {};
    } else if (!includer.conditional) {
      state.includedFiles->insert(key);
    }
  }
  state.records.resize(exited.firstRecord);
}

void TrackMacro::EndOfMainFile() {
  flushClosedBlock();
  state.records[0].text = assembleFileText(1, sourceManager.getMainFileID());
  state.records.resize(1);
  // A header read up to a fatal error is cut short where it stopped.
  if (preprocessor.getDiagnostics().hasFatalErrorOccurred())
    state.failed = true;
  // A rebuilt header's copies are guarded by the run it goes into.
  if (state.nested)
    return;
  decideGuards();
  insertGuards(state.records[0].text);
}

// Each copy gets anchors; the guards go in once the program's copies are all
// known.
void TrackMacro::noteCopy(const std::string &key, IncludeRecord &record,
                          bool conditional, clang::FileID file) {
  HeaderCopies &copies = state.headers->byKey[key];
  if (copies.count++ == 0) {
    state.headers->order.push_back(key);
    copies.guardName = guardMacroName(key, record.text.text);
    clang::OptionalFileEntryRef entry =
        file.isValid() ? sourceManager.getFileEntryRefForID(file)
                       : std::nullopt;
    if (entry) {
      clang::HeaderFileInfo &info =
          preprocessor.getHeaderSearchInfo().getFileInfo(
              &entry->getFileEntry());
      copies.pragmaOnce = info.isPragmaOnce;
      if (const clang::IdentifierInfo *guard =
              info.getControllingMacro(nullptr))
        copies.includeGuard = guard->getName().str();
      else if (std::optional<IncludeGuard> guard = includeGuardOf(file))
        copies.includeGuard = std::move(guard->name);
    }
  }
  copies.conditional = copies.conditional || conditional || state.nested;
  record.text.anchors.push_back({0, key, true});
  record.text.anchors.push_back({record.text.text.size(), key, false});
}

// A header with a conditional copy and another one: a compiler that takes
// another branch than this run reads other copies first, so the guard that
// makes the first one read the only one must work in every copy. "#pragma
// once" goes from the submission, so such a header gets a guard of ours; an
// include guard of its own must stay in every copy.
void TrackMacro::decideGuards() {
  auto add = [this](const std::string &macro) {
    if (std::find(state.guardMacros.begin(), state.guardMacros.end(), macro) ==
        state.guardMacros.end())
      state.guardMacros.push_back(macro);
  };
  for (const std::string &key : state.headers->order) {
    const HeaderCopies &copies = state.headers->byKey.at(key);
    if (copies.count < 2 || !copies.conditional)
      continue;
    if (copies.pragmaOnce)
      add(copies.guardName);
    if (!copies.includeGuard.empty())
      add(copies.includeGuard);
  }
}

// Every copy of a header that got a second one is put between
// "#ifndef GUARD" / "#define GUARD" and "#endif"; line markers at a copy's
// first byte stay with the copy, after its guard lines.
void TrackMacro::insertGuards(MarkedText &text) const {
  std::vector<CopyAnchor> anchors = std::move(text.anchors);
  text.anchors.clear();
  // From the end, so no offset still to come moves; at one offset the inner
  // copy's guard goes in first, so the outer one ends up before it.
  std::stable_sort(anchors.begin(), anchors.end(),
                   [](const CopyAnchor &a, const CopyAnchor &b) {
                     return a.offset > b.offset;
                   });
  for (const CopyAnchor &anchor : anchors) {
    const HeaderCopies &copies = state.headers->byKey.at(anchor.key);
    if (copies.count < 2 || !copies.conditional || !copies.pragmaOnce)
      continue;
    const std::string &guard = copies.guardName;
    std::string lines;
    if (anchor.begin) {
      lines = "#ifndef " + guard + "\n#define " + guard + "\n";
    } else {
      if (anchor.offset > 0 && text.text[anchor.offset - 1] != '\n')
        lines = "\n";
      lines += "#endif\n";
    }
    text.text.insert(anchor.offset, lines);
    for (LineMarker &marker : text.markers) {
      if (marker.offset > anchor.offset ||
          (anchor.begin && marker.offset == anchor.offset))
        marker.offset += lines.size();
    }
  }
}

// The file's bytes with the span of each of its recorded directives replaced
// by that directive's text. An inlined file's text is framed by its markers,
// each on a line of its own, so the lines of the text are those the
// preprocessor saw without them.
MarkedText TrackMacro::assembleFileText(std::size_t firstRecord,
                                        clang::FileID file) {
  MarkedText out;
  std::size_t recordCount = state.records.size();
  std::string resumeMarker;
  for (std::size_t i = firstRecord; i <= recordCount; ++i) {
    clang::SourceLocation begin =
        i == firstRecord ? startAfterByteOrderMark(sourceManager, file)
                         : state.records[i - 1].fileNameEnd;
    clang::SourceLocation end = i == recordCount
                                    ? sourceManager.getLocForEndOfFile(file)
                                    : state.records[i].hashLoc;
    const std::size_t pieceStart = out.text.size();
    appendPiece(out.text, file, begin, end);
    if (!resumeMarker.empty()) {
      const std::size_t lineEnd = out.text.find('\n', pieceStart);
      if (lineEnd != std::string::npos)
        out.markers.push_back({lineEnd + 1, std::move(resumeMarker)});
      resumeMarker.clear();
    }
    if (i == recordCount)
      break;
    IncludeRecord &record = state.records[i];
    if (!record.enterMarker.empty()) {
      const std::size_t lineStart = out.text.rfind('\n');
      out.markers.push_back({lineStart == std::string::npos ? 0 : lineStart + 1,
                             std::move(record.enterMarker)});
      resumeMarker = std::move(record.resumeMarker);
    }
    appendMarkedText(out, std::move(record.text));
  }
  return out;
}

void TrackMacro::setMarkers(IncludeRecord &includer, clang::FileID file) {
  clang::PresumedLoc start =
      sourceManager.getPresumedLoc(sourceManager.getLocForStartOfFile(file));
  std::string resume = resumeMarker(includer);
  if (start.isInvalid() || resume.empty())
    return;
  includer.enterMarker = lineDirective(1, start.getFilename()) + "\n";
  includer.resumeMarker = std::move(resume);
}

std::string TrackMacro::resumeMarker(const IncludeRecord &includer) const {
  clang::PresumedLoc directive = sourceManager.getPresumedLoc(
      includer.fileNameEnd.isValid() ? includer.fileNameEnd : includer.hashLoc);
  if (directive.isInvalid())
    return {};
  return lineDirective(directive.getLine() + 1, directive.getFilename()) + "\n";
}

void TrackMacro::appendPiece(std::string &out, clang::FileID file,
                             clang::SourceLocation begin,
                             clang::SourceLocation end) {
  if (begin.isInvalid() || end.isInvalid() ||
      !sourceManager.isBeforeInSLocAddrSpace(begin, end))
    return;
  // Never take bytes across two buffers.
  if (sourceManager.getFileID(begin) != file ||
      sourceManager.getFileID(end) != file) {
    state.failed = true;
    return;
  }
  bool invalidBegin = false;
  bool invalidEnd = false;
  const char *beginData = sourceManager.getCharacterData(begin, &invalidBegin);
  const char *endData = sourceManager.getCharacterData(end, &invalidEnd);
  if (invalidBegin || invalidEnd || beginData == nullptr ||
      endData == nullptr) {
    state.failed = true;
    return;
  }
  out.append(beginData, endData);
}

} // namespace velmo::internal
