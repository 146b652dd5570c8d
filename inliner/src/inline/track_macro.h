// The header inliner's preprocessor callbacks: they record every inclusion
// directive written in a user file and, each time clang leaves a file, fold
// that file's rebuilt text into the record of the directive that included it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "clang/Lex/PPCallbacks.h"

#include "inline/line_markers.h"

namespace clang {
class FileEntry;
class Preprocessor;
class SourceManager;
} // namespace clang

namespace velmo::internal {

/// One inclusion directive met in a user file, or the root record. Files are
/// known by their key: the directory's canonical name, '/', and the last
/// component of the file's name, so one header reached through two relative
/// paths is one header.
struct IncludeRecord {
  /// The directive's '#'.
  clang::SourceLocation hashLoc;
  /// Just past its closing '"' or '>'.
  clang::SourceLocation fileNameEnd;
  /// File key of the file holding it; "<CPP>" at the root.
  std::string path;
  /// What replaces the span from '#' to fileNameEnd, with the line markers
  /// that name where inlined text came from.
  MarkedText text;
  /// Set when text is a file's inlined text: the line markers that go before
  /// the directive's line (naming the file's line 1) and after it (giving
  /// the includer's next line back).
  std::string enterMarker;
  std::string resumeMarker;
  /// The directive sits in a conditional block (its file's own, or one around
  /// an inclusion of its file) that another compiler may not take.
  bool conditional = false;
};

/// A user header whose first copy sits in a conditional block: a later
/// inclusion that its guard makes clang skip still gets a copy of this text,
/// for a compiler that does not take that block.
struct ConditionalCopy {
  MarkedText text;
  std::string enterMarker;
};

/// What one clang run of the header inliner shares between the stage and the
/// callbacks. After a good run `records` holds the root record alone, whose
/// text is the main file's rebuilt text.
struct InclusionState {
  std::vector<IncludeRecord> records;
  /// Keys of the headers already met, kept by the stage.
  std::set<std::string> *includedFiles = nullptr;
  /// Headers first inlined only inside conditional blocks, by file key.
  std::map<std::string, ConditionalCopy> conditionalCopies;
  /// Guard macros put around every copy of a header inlined more than once,
  /// in the order they were needed.
  std::vector<std::string> guardMacros;
  /// A text could not be rebuilt; the run's result is unusable.
  bool failed = false;
};

/// Records directives and rebuilds file texts during one preprocessing run.
class TrackMacro : public clang::PPCallbacks {
public:
  TrackMacro(clang::Preprocessor &preprocessor, InclusionState &state);

  void FileChanged(clang::SourceLocation loc, FileChangeReason reason,
                   clang::SrcMgr::CharacteristicKind fileType,
                   clang::FileID prevFID) override;
  void FileSkipped(const clang::FileEntryRef &skippedFile,
                   const clang::Token &filenameTok,
                   clang::SrcMgr::CharacteristicKind fileType) override;
  void InclusionDirective(clang::SourceLocation hashLoc,
                          const clang::Token &includeTok,
                          llvm::StringRef fileName, bool isAngled,
                          clang::CharSourceRange filenameRange,
                          clang::OptionalFileEntryRef file,
                          llvm::StringRef searchPath,
                          llvm::StringRef relativePath,
                          const clang::Module *imported,
                          clang::SrcMgr::CharacteristicKind fileType) override;
  void EndOfMainFile() override;

private:
  // A file clang is reading, mirroring clang's own include stack.
  struct OpenFile {
    clang::FileID id;
    // Index of the first record of the file's own directives.
    std::size_t firstRecord;
    // Record of the user-file directive that entered it.
    std::optional<std::size_t> includer;
    // Entered from inside a conditional block.
    bool conditional;
  };

  // The directive just seen, until clang enters or skips its file.
  struct PendingInclusion {
    const clang::FileEntry *file;
    std::optional<std::size_t> record;
    bool conditional;
  };

  bool isUserLocation(clang::SourceLocation loc) const;
  bool insideConditionalBlock() const;
  bool isIncludeGuard(clang::FileID file, clang::SourceLocation ifLoc) const;
  clang::SourceLocation
  fileNameEndInFile(clang::SourceLocation hashLoc,
                    clang::SourceLocation fileNameEnd) const;
  void enterFile(clang::SourceLocation loc);
  void exitFile(clang::SourceLocation resumeLoc, clang::FileID exitedFile);
  MarkedText assembleFileText(std::size_t firstRecord, clang::FileID file);
  void setMarkers(IncludeRecord &includer, clang::FileID file);
  std::string resumeMarker(const IncludeRecord &includer) const;
  void rememberConditionalCopy(const std::string &key, IncludeRecord &includer);
  void insertGuards(MarkedText &text) const;
  void appendPiece(std::string &out, clang::FileID file,
                   clang::SourceLocation begin, clang::SourceLocation end);

  clang::Preprocessor &preprocessor;
  clang::SourceManager &sourceManager;
  InclusionState &state;
  std::vector<OpenFile> openFiles;
  std::optional<PendingInclusion> pending;
};

} // namespace velmo::internal
