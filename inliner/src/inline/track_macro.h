// The header inliner's preprocessor callbacks: they record every inclusion
// directive written in a user file and, each time clang leaves a file, fold
// that file's rebuilt text into the record of the directive that included it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "clang/Lex/PPCallbacks.h"

#include "inline/line_markers.h"
#include "support/kept_conditions.h"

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

/// What the copies of one user header have in common, over a run and the
/// runs that rebuild headers for the branches it skips.
struct HeaderCopies {
  /// The guard put around every copy when "#pragma once" cannot do it: made
  /// from the first copy's text.
  std::string guardName;
  unsigned count = 0;
  /// Some copy sits in a block that another compiler may not take.
  bool conditional = false;
  bool pragmaOnce = false;
  /// The header's own include guard macro, or empty.
  std::string includeGuard;
};

/// The copies of every user header of one program.
struct ProgramHeaders {
  std::map<std::string, HeaderCopies> byKey;
  /// Keys in the order of their first copies.
  std::vector<std::string> order;
  /// Headers being rebuilt for skipped branches, the innermost last.
  std::vector<std::string> rebuilding;
};

struct InclusionState;

/// Rebuilds the user header at path for a branch that this run skips, as
/// the text the branch would get if it were taken; nothing when clang
/// cannot read it through.
using SkippedBranchRebuild = std::function<std::optional<MarkedText>(
    const std::string &path, const InclusionState &includer)>;

/// The key of a file: its directory's canonical name, '/', and the last
/// component of its name.
std::string fileKey(clang::SourceManager &sourceManager,
                    clang::FileEntryRef file);

/// What one clang run of the header inliner shares between the stage and the
/// callbacks. After a good run `records` holds the root record alone, whose
/// text is the main file's rebuilt text.
struct InclusionState {
  std::vector<IncludeRecord> records;
  /// Keys of the headers already met outside conditional blocks.
  std::set<std::string> *includedFiles = nullptr;
  /// For a run that rebuilds a header for a skipped branch: the headers the
  /// program met outside conditional blocks before that branch.
  std::set<std::string> outerIncluded;
  /// Keys of the headers inlined outside conditional blocks by the inputs
  /// before the one being read: each input is a translation unit of its own
  /// in the user's build, so a header without a guard is copied again only
  /// within one input.
  std::set<std::string> earlierInputs;
  /// Headers first inlined only inside conditional blocks, by file key.
  std::map<std::string, ConditionalCopy> conditionalCopies;
  /// Shared with the runs for skipped branches.
  ProgramHeaders *headers = nullptr;
  /// Macros whose value a judge decides: branches that test one are kept.
  const std::set<std::string> *keepMacros = nullptr;
  /// The main file is the builder's list of inputs, one include each.
  bool mainIsInputList = false;
  /// Set for a run that rebuilds a header for a skipped branch: every copy
  /// it makes is conditional, and its anchors stay for the outer run.
  bool nested = false;
  SkippedBranchRebuild rebuildForSkippedBranch;
  /// Macros a submission's blocks must keep testing: the guards put around
  /// copies of "#pragma once" headers and the include guards of headers
  /// with a conditional copy and another one.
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
  void If(clang::SourceLocation loc, clang::SourceRange conditionRange,
          ConditionValueKind conditionValue) override;
  void Elif(clang::SourceLocation loc, clang::SourceRange conditionRange,
            ConditionValueKind conditionValue,
            clang::SourceLocation ifLoc) override;
  void Ifdef(clang::SourceLocation loc, const clang::Token &macroNameTok,
             const clang::MacroDefinition &definition) override;
  void Ifndef(clang::SourceLocation loc, const clang::Token &macroNameTok,
              const clang::MacroDefinition &definition) override;
  void Elifdef(clang::SourceLocation loc, const clang::Token &macroNameTok,
               const clang::MacroDefinition &definition) override;
  void Elifdef(clang::SourceLocation loc, clang::SourceRange conditionRange,
               clang::SourceLocation ifLoc) override;
  void Elifndef(clang::SourceLocation loc, const clang::Token &macroNameTok,
                const clang::MacroDefinition &definition) override;
  void Elifndef(clang::SourceLocation loc, clang::SourceRange conditionRange,
                clang::SourceLocation ifLoc) override;
  void Else(clang::SourceLocation loc, clang::SourceLocation ifLoc) override;
  void Endif(clang::SourceLocation loc, clang::SourceLocation ifLoc) override;
  void SourceRangeSkipped(clang::SourceRange range,
                          clang::SourceLocation endifLoc) override;
  void MacroDefined(const clang::Token &macroNameTok,
                    const clang::MacroDirective *directive) override;
  void MacroUndefined(const clang::Token &macroNameTok,
                      const clang::MacroDefinition &definition,
                      const clang::MacroDirective *undefinition) override;
  void PragmaDirective(clang::SourceLocation loc,
                       clang::PragmaIntroducerKind introducer) override;
  void HasInclude(clang::SourceLocation loc, llvm::StringRef fileName,
                  bool isAngled, clang::OptionalFileEntryRef file,
                  clang::SrcMgr::CharacteristicKind fileType) override;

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

  // A conditional block of a user file, from its opening directive on.
  struct OpenBlock {
    // Its opening directive's name.
    clang::SourceLocation opening;
    // One of its conditions is one a judge decides.
    bool kept = false;
    std::vector<clang::SourceRange> skipped;
  };

  // An #include written in a skipped range.
  struct SkippedInclusion {
    clang::SourceLocation hashLoc;
    clang::SourceLocation fileNameEnd;
    std::string fileName;
    bool angled;
  };

  bool isUserLocation(clang::SourceLocation loc) const;
  bool insideConditionalBlock() const;
  /// A classic include guard: its macro, and where its "#" and "ifndef" are.
  struct IncludeGuard {
    std::string name;
    clang::SourceLocation hashLoc;
    clang::SourceLocation wordLoc;
  };
  std::optional<IncludeGuard> includeGuardOf(clang::FileID file) const;
  bool isIncludeGuard(clang::FileID file, clang::SourceLocation ifLoc) const;
  bool isReadOnce(const clang::FileEntry &file) const;
  bool alreadyIncluded(const std::string &key) const;
  void noteCopy(const std::string &key, IncludeRecord &record, bool conditional,
                clang::FileID file);
  void decideGuards();
  void noteBranch(clang::SourceLocation loc, bool opening);
  void flushClosedBlock();
  std::vector<SkippedInclusion> inclusionsIn(clang::SourceRange range) const;
  void appendMacroInclusions(const clang::Token &token,
                             clang::SourceLocation hashLoc,
                             clang::SourceLocation skippedBegin,
                             std::vector<SkippedInclusion> &inclusions) const;
  void copySkippedInclusions(clang::SourceRange range);
  std::optional<MarkedText>
  rebuildSkippedInclusion(const SkippedInclusion &inclusion,
                          clang::FileEntryRef includer);
  void insertRecord(IncludeRecord record, std::size_t firstRecord,
                    bool beforeEqual);
  clang::SourceLocation
  fileNameEndInFile(clang::SourceLocation hashLoc,
                    clang::SourceLocation fileNameEnd) const;
  void enterFile(clang::SourceLocation loc);
  void exitFile(clang::SourceLocation resumeLoc, clang::FileID exitedFile);
  MarkedText assembleFileText(std::size_t firstRecord, clang::FileID file);
  void setMarkers(IncludeRecord &includer, clang::FileID file);
  std::string resumeMarker(const IncludeRecord &includer) const;
  void insertGuards(MarkedText &text) const;
  void appendPiece(std::string &out, clang::FileID file,
                   clang::SourceLocation begin, clang::SourceLocation end);

  clang::Preprocessor &preprocessor;
  clang::SourceManager &sourceManager;
  InclusionState &state;
  KeptConditions conditions;
  std::vector<OpenFile> openFiles;
  std::optional<PendingInclusion> pending;
  std::vector<OpenBlock> blocks;
  // The block whose #endif was the last directive; the range its last
  // branch skipped, if any, is reported next.
  std::optional<OpenBlock> closedBlock;
};

} // namespace velmo::internal
