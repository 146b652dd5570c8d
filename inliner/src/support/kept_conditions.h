// Which conditional blocks a submission keeps whole for the judge's compiler
// to decide: the one decision that the header inliner and the inactive-block
// remover both take, each in its own clang run over the same program.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/StringRef.h"

namespace clang {
class Preprocessor;
} // namespace clang

namespace velmo::internal {

/// Follows one preprocessor run and tells which conditions read a name that
/// a judge may see otherwise than this parse does. Such a name is one of the
/// keep macros; one that a compiler or target predefines (for any compiler a
/// judge may use); a feature query (`__has_include`, `__has_builtin`, ...);
/// a macro that a system header or the compiler defined in this parse; a
/// macro that a kept block defines or undefines, or that `#pragma
/// push_macro`/`pop_macro` saves or restores; and a macro whose body reads
/// such a name, transitively. Names that only the user's files and options
/// define are settled by the parse.
class KeptConditions {
public:
  KeptConditions(clang::Preprocessor &preprocessor,
                 const std::set<std::string> &keepMacros);

  /// Whether the block is kept for the condition of the directive whose name
  /// (`if`, `elifdef`, ...) is at `directive`: the condition is read as the
  /// preprocessor lexes it, so comments and line splices change nothing.
  bool isKept(clang::SourceLocation directive) const;

  /// Whether a judge may see `name` otherwise than this parse does.
  bool isJudgeDecided(llvm::StringRef name) const;

  /// Whether `name` is one of the keep macros.
  bool isKeepMacro(llvm::StringRef name) const {
    return keepMacros.count(name.str()) != 0;
  }

  /// Whether a kept block or a pragma changes the macro: each of its
  /// definitions and undefinitions must stay.
  bool isChangedForJudge(llvm::StringRef name) const;

  /// A conditional block that the caller follows opens; `closeBlock` ends it.
  void openBlock();
  /// A macro is defined or undefined at this point of the followed text.
  void noteMacroChange(llvm::StringRef name);
  /// A `#pragma` at `location` (its `#`, or its `pragma`).
  void notePragma(clang::SourceLocation location);
  /// A `__has_include` at `location` found a header of the user's own: the
  /// judge compiles that header's inlined text, so the query stays settled.
  void noteUserHasInclude(clang::SourceLocation location);
  /// Closes the innermost open block, which runs from `opening` through
  /// `endif`. When `kept`, what it defines or undefines, in branches taken or
  /// not, is changed for the judge from here on.
  void closeBlock(clang::SourceLocation opening, clang::SourceLocation endif,
                  bool kept);

private:
  bool isDecided(llvm::StringRef name, std::set<std::string> &seen) const;
  void noteChanged(llvm::StringRef name);

  clang::Preprocessor &preprocessor;
  const std::set<std::string> &keepMacros;
  /// The macros that the options define or undefine (-D, -U): the user's.
  std::set<std::string> optionMacros;
  std::set<std::string> changedForJudge;
  std::set<unsigned> userHasIncludes;
  /// For each open block, the macros defined or undefined in it so far.
  std::vector<std::vector<std::string>> openBlocks;
};

/// Whether a macro of that name, defined before a system header, may be read
/// by another implementation's headers (a name reserved for the
/// implementation, or NDEBUG), though this parse's headers do not read it.
bool isImplementationMacroName(llvm::StringRef name);

} // namespace velmo::internal
