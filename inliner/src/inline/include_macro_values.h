// What an `#include MACRO` in a branch that this run skips may read: the
// header names the macro's definitions give it, for the copies that the
// branch gets in place of a line naming a header the judge does not have.
#pragma once

#include <string>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/StringRef.h"

namespace clang {
class Preprocessor;
} // namespace clang

namespace velmo::internal {

/// A header name as an include directive writes it.
struct IncludeMacroValue {
  std::string fileName;
  bool angled = false;

  bool operator==(const IncludeMacroValue &other) const {
    return fileName == other.fileName && angled == other.angled;
  }
};

/// The header names that `#include macro` at hashLoc, in a range that this
/// run skips from skippedBegin on, may read. A definition of the macro in
/// that range before the directive, with no conditional directive or #undef
/// between them, gives the one value; otherwise every definition before the
/// directive may: those written in its file (skipped or not) and those this
/// run read elsewhere. A definition counts when its body is one quoted
/// string, one `<...>` name, or the name of another macro, whose values it
/// takes. Nothing when some definition is of another form (a function-like
/// macro, a computed name) or none is found: the directive then stays as
/// written.
std::vector<IncludeMacroValue>
includeMacroValues(clang::Preprocessor &preprocessor,
                   clang::SourceLocation hashLoc, llvm::StringRef macro,
                   clang::SourceLocation skippedBegin);

} // namespace velmo::internal
