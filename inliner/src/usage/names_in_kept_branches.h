// The names that the branches the preprocessor skipped in blocks kept whole
// spell. The judge compiles such a branch where the parse did not, so what
// it names must stay, whether or not the parse saw a use of it.
#pragma once

#include <map>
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

/// How a branch writes a name, as a set of flags: what lookup can find it.
enum NamePlace : unsigned {
  /// Written on its own: ordinary lookup from the branch's scope.
  plainName = 1,
  /// After `.` or `->`: a member of a class the parse cannot tell.
  memberName = 2,
  /// After `::`: a member of a class or namespace the parse cannot tell.
  qualifiedName = 4,
  /// Where the text cannot tell: an argument of a function-like macro, a
  /// name after a macro that ends in an access.
  anyPlace = memberName | qualifiedName | plainName,
};

/// A name that a token paste can form: the literal parts around the `##`
/// in order, an empty part standing for a macro parameter.
using PastePattern = std::vector<std::string>;

/// What one skipped range of a kept block, with the bodies of the main-file
/// macros it reaches, can name.
struct KeptBranch {
  /// The skipped text, from the `#` of the directive that opened it.
  clang::SourceRange range;
  /// The names it uses, with how they are written (`NamePlace` flags): all
  /// but the name that a class, enumeration or alias definition of the
  /// branch first introduces, and never a macro's parameter.
  std::map<std::string, unsigned> uses;
  /// The last names of `using namespace N;` and `namespace A = N;`.
  std::set<std::string> namespaces;
  /// The suffixes of user-defined literals (`10_k` gives `_k`).
  std::set<std::string> literalSuffixes;
  /// The names its token pastes can form.
  std::vector<PastePattern> pastes;
  /// Whether its braces leave a scope open or close one: its text then
  /// continues a scope the parse met elsewhere.
  bool unbalanced = false;
};

struct KeptBranchNames {
  /// Every identifier written in such a branch, or in the body of a
  /// main-file macro that such a branch or such a body names.
  std::set<std::string> spelled;
  /// Each skipped range of a kept block, in order.
  std::vector<KeptBranch> branches;
};

/// Reads the skipped ranges of the main file that overlap a kept block
/// (`keptBlocks`, from opening directive to `#endif`), then the bodies of
/// the `macros` their names reach, transitively.
KeptBranchNames
collectNamesInKeptBranches(const clang::SourceManager &sourceManager,
                           const std::vector<clang::SourceRange> &skippedRanges,
                           const std::vector<clang::SourceRange> &keptBlocks,
                           const std::vector<MacroBody> &macros);

/// Whether `name` is one that the pattern can form.
bool pasteCanForm(const PastePattern &pattern, llvm::StringRef name);

} // namespace velmo::internal
