// Listens to the preprocessor while clang reads the inlined program
// and afterwards marks the main file's conditional blocks down to the branch
// the preprocessor took, and the macros whose every use went with removed
// text. Blocks whose conditions a judge decides stay whole
// (support/kept_conditions.h), and so do the macros those blocks change and
// the implementation's macros set before a system header.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/PPCallbacks.h"

#include "optimize/range_rewriter.h"
#include "usage/names_in_kept_branches.h"

namespace velmo::internal {

class RemoveInactivePreprocessorBlocks : public clang::PPCallbacks {
public:
  RemoveInactivePreprocessorBlocks(clang::Preprocessor &preprocessor,
                                   RangeRewriter &rangeRewriter,
                                   const std::set<std::string> &keepMacros);
  ~RemoveInactivePreprocessorBlocks() override;

  void MacroExpands(const clang::Token &macroNameToken,
                    const clang::MacroDefinition &definition,
                    clang::SourceRange range,
                    const clang::MacroArgs *arguments) override;
  void MacroDefined(const clang::Token &macroNameToken,
                    const clang::MacroDirective *directive) override;
  void MacroUndefined(const clang::Token &macroNameToken,
                      const clang::MacroDefinition &definition,
                      const clang::MacroDirective *undefinition) override;
  void Defined(const clang::Token &macroNameToken,
               const clang::MacroDefinition &definition,
               clang::SourceRange range) override;
  void PragmaDirective(clang::SourceLocation location,
                       clang::PragmaIntroducerKind introducer) override;
  void InclusionDirective(clang::SourceLocation hashLocation,
                          const clang::Token &includeToken,
                          llvm::StringRef fileName, bool isAngled,
                          clang::CharSourceRange fileNameRange,
                          clang::OptionalFileEntryRef file,
                          llvm::StringRef searchPath,
                          llvm::StringRef relativePath,
                          const clang::Module *imported,
                          clang::SrcMgr::CharacteristicKind fileType) override;
  void HasInclude(clang::SourceLocation location, llvm::StringRef fileName,
                  bool isAngled, clang::OptionalFileEntryRef file,
                  clang::SrcMgr::CharacteristicKind fileType) override;
  void SourceRangeSkipped(clang::SourceRange range,
                          clang::SourceLocation endifLocation) override;
  void If(clang::SourceLocation location, clang::SourceRange conditionRange,
          ConditionValueKind conditionValue) override;
  void Elif(clang::SourceLocation location, clang::SourceRange conditionRange,
            ConditionValueKind conditionValue,
            clang::SourceLocation ifLocation) override;
  void Ifdef(clang::SourceLocation location, const clang::Token &macroNameToken,
             const clang::MacroDefinition &definition) override;
  void Elifdef(clang::SourceLocation location,
               const clang::Token &macroNameToken,
               const clang::MacroDefinition &definition) override;
  void Elifdef(clang::SourceLocation location,
               clang::SourceRange conditionRange,
               clang::SourceLocation ifLocation) override;
  void Ifndef(clang::SourceLocation location,
              const clang::Token &macroNameToken,
              const clang::MacroDefinition &definition) override;
  void Elifndef(clang::SourceLocation location,
                const clang::Token &macroNameToken,
                const clang::MacroDefinition &definition) override;
  void Elifndef(clang::SourceLocation location,
                clang::SourceRange conditionRange,
                clang::SourceLocation ifLocation) override;
  void Else(clang::SourceLocation location,
            clang::SourceLocation ifLocation) override;
  void Endif(clang::SourceLocation location,
             clang::SourceLocation ifLocation) override;

  /// The main file's ranges that the preprocessor skipped, each from the
  /// `#` of the directive that opens it. Complete once the main file has
  /// been read.
  const std::vector<clang::SourceRange> &skippedRanges() const;

  /// The main file's `#define`s, in order.
  std::vector<MacroBody> macroBodies() const;

  /// The blocks kept whole, from their opening directive to their `#endif`.
  /// Complete once the main file has been read.
  const std::vector<clang::SourceRange> &keptBlocks() const;

  /// Marks the unused macros and the inactive lines; a macro that a kept
  /// branch spells (`namesInKeptBranches`) stays. Call once, after the
  /// declaration passes have marked their removals.
  void apply(const std::set<std::string> &namesInKeptBranches);

private:
  struct State;
  std::unique_ptr<State> state;
};

} // namespace velmo::internal
