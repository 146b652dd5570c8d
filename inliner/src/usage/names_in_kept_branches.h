// The names that the branches the preprocessor skipped in blocks kept whole
// spell. The judge compiles such a branch where the parse did not, so what
// it names must stay, whether or not the parse saw a use of it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/MacroInfo.h"

namespace velmo::internal {

/// One `#define` of the main file: its name and its replacement list (owned
/// by the preprocessor).
struct MacroBody {
  std::string name;
  const clang::MacroInfo *info = nullptr;
};

struct KeptBranchNames {
  /// Every identifier written in such a branch, or in the body of a
  /// main-file macro that such a branch or such a body names.
  std::set<std::string> spelled;
  /// Those of `spelled` that are uses: all but the name that a class,
  /// enumeration or alias definition of the branch first introduces, and
  /// never a macro's parameter.
  std::set<std::string> used;
};

/// Reads the skipped ranges of the main file that overlap a kept block
/// (`keptBlocks`, from opening directive to `#endif`), then the bodies of
/// the `macros` their names reach, transitively.
KeptBranchNames
collectNamesInKeptBranches(const clang::SourceManager &sourceManager,
                           const std::vector<clang::SourceRange> &skippedRanges,
                           const std::vector<clang::SourceRange> &keptBlocks,
                           const std::vector<MacroBody> &macros);

} // namespace velmo::internal
