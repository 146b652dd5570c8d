// Which system headers of a program may come precompiled: those it includes
// before its first token of code, in the order it includes them, with what
// its own directives before them name. Whether the precompiled headers then
// leave the parse unchanged is decided against their identifier table
// (isPlanSound in precompiled_headers.h).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/TokenKinds.h"
#include "clang/Lex/PPCallbacks.h"

namespace clang {
class Preprocessor;
} // namespace clang

namespace velmo::internal {

struct PreamblePlan {
  /// The headers as written between angle brackets, each once, in order.
  std::vector<std::string> headers;
  /// Those of them that the program first includes after code of its own
  /// (from its library's headers, say). They come precompiled only when the
  /// declarations before them turn out to be out of the headers' sight.
  std::vector<std::string> lateHeaders;
  /// Macros the program defines or undefines before its last header of the
  /// plan: the headers would see them in a plain parse.
  std::set<std::string> definedNames;
  /// Names the program's conditions and code read before that header while
  /// they were no macros: precompiled headers could have made them macros.
  std::set<std::string> testedNames;

  /// The same up to the program's first code: the plan without its late
  /// headers.
  std::size_t earlyHeaderCount = 0;
  std::set<std::string> earlyDefinedNames;
  std::set<std::string> earlyTestedNames;

  /// The text that includes the headers, one line each.
  std::string text() const;
  /// The plan of the headers before the program's first code.
  PreamblePlan early() const;
};

/// Watches one preprocessor run and fills the plan. Only the program's own
/// files count (every file that is not a system header). After their first
/// token outside a directive, only headers that are read for the first time
/// join the plan (late headers); the plan ends at a directive whose effect
/// on the headers cannot be told (a pragma other than `once` and the GCC
/// optimisation ones, `#line`), and at a system header included otherwise
/// than as `#include <name>`.
class PreamblePlanner : public clang::PPCallbacks {
public:
  PreamblePlanner(clang::Preprocessor &preprocessor, PreamblePlan &plan);

  /// Adds the planner to the preprocessor, with the token watcher that
  /// finds the first token of code. Call before the main file is entered.
  static void watch(clang::Preprocessor &preprocessor, PreamblePlan &plan);

  void InclusionDirective(clang::SourceLocation hashLocation,
                          const clang::Token &includeToken,
                          llvm::StringRef fileName, bool isAngled,
                          clang::CharSourceRange fileNameRange,
                          clang::OptionalFileEntryRef file,
                          llvm::StringRef searchPath,
                          llvm::StringRef relativePath,
                          const clang::Module *imported,
                          clang::SrcMgr::CharacteristicKind fileType) override;
  void FileChanged(clang::SourceLocation location, FileChangeReason reason,
                   clang::SrcMgr::CharacteristicKind fileType,
                   clang::FileID previous) override;
  void FileSkipped(const clang::FileEntryRef &skipped,
                   const clang::Token &fileNameToken,
                   clang::SrcMgr::CharacteristicKind fileType) override;
  void PragmaDirective(clang::SourceLocation location,
                       clang::PragmaIntroducerKind introducer) override;
  void MacroDefined(const clang::Token &name,
                    const clang::MacroDirective *directive) override;
  void MacroUndefined(const clang::Token &name,
                      const clang::MacroDefinition &definition,
                      const clang::MacroDirective *undefinition) override;
  void MacroExpands(const clang::Token &name,
                    const clang::MacroDefinition &definition,
                    clang::SourceRange range,
                    const clang::MacroArgs *arguments) override;
  void Defined(const clang::Token &name,
               const clang::MacroDefinition &definition,
               clang::SourceRange range) override;
  void If(clang::SourceLocation location, clang::SourceRange conditionRange,
          ConditionValueKind value) override;
  void Elif(clang::SourceLocation location, clang::SourceRange conditionRange,
            ConditionValueKind value,
            clang::SourceLocation ifLocation) override;
  void Ifdef(clang::SourceLocation location, const clang::Token &name,
             const clang::MacroDefinition &definition) override;
  void Ifndef(clang::SourceLocation location, const clang::Token &name,
              const clang::MacroDefinition &definition) override;
  void Elifdef(clang::SourceLocation location, const clang::Token &name,
               const clang::MacroDefinition &definition) override;
  void Elifndef(clang::SourceLocation location, const clang::Token &name,
                const clang::MacroDefinition &definition) override;

  /// Ends the plan at the program's first token of code.
  void noteToken(const clang::Token &token);

private:
  bool isProgramLocation(clang::SourceLocation location) const;
  void test(clang::SourceLocation location, const clang::Token &name,
            const clang::MacroDefinition &definition);
  void testCondition(clang::SourceLocation location,
                     clang::SourceRange conditionRange);

  clang::Preprocessor &preprocessor;
  PreamblePlan &plan;
  std::set<std::string> defined;
  std::set<std::string> tested;
  bool ended = false;
  bool afterCode = false;
  bool lateHeadersClosed = false;
  unsigned braceDepth = 0;
  clang::tok::TokenKind previousCodeToken = clang::tok::unknown;
  /// A system header included after code, until it is read or skipped.
  std::optional<std::string> pendingLateHeader;
  const clang::FileEntry *pendingLateFile = nullptr;
  clang::FileID lastTokenFile;
  bool lastTokenFileIsProgram = false;
};

/// The plan of the program in the file at path, from a preprocessor run of
/// its own (the optimizer's tests plan their inputs this way; the builder
/// plans during the header inliner's run). Empty when clang fails.
PreamblePlan planPreamble(const std::vector<std::string> &clangOptions,
                          const std::string &path);

} // namespace velmo::internal
