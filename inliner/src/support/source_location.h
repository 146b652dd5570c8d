// Small location helpers shared by the builder's two clang runs: declaration
// keys, an order of locations, the fixed compilation database, and lookups of
// what stands around a declaration in the text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/StringRef.h"

namespace clang {
class ASTContext;
class Decl;
class LangOptions;
class SourceManager;
namespace tooling {
class FixedCompilationDatabase;
} // namespace tooling
} // namespace clang

namespace velmo::internal {

/// Identifies a written declaration: the raw encoding of Decl::getLocation()
/// in the low 32 bits and Decl::getKind() in the high 32 bits, so a class
/// template and the class it templates (same location) get different keys.
using DeclKey = std::uint64_t;

/// The key of a declaration; its location is taken as stored, not moved out
/// of macro expansions.
DeclKey getDeclKey(const clang::Decl *decl);

/// Strict weak order of locations by SourceManager::isBeforeInTranslationUnit.
/// Copies share the one SourceManager.
class SourceLocationComparator {
public:
  explicit SourceLocationComparator(const clang::SourceManager &sourceManager)
      : sourceManager(&sourceManager) {}

  bool operator()(clang::SourceLocation a, clang::SourceLocation b) const;

private:
  const clang::SourceManager *sourceManager;
};

/// The compile command that both clang runs give every file: the options in
/// order, run in the directory ".". Adds clang's own resource directory
/// unless the options say -nostdinc or name one themselves. Empty when clang
/// cannot make a command of the options.
std::unique_ptr<clang::tooling::FixedCompilationDatabase>
createCompilationDatabase(const std::vector<std::string> &clangOptions);

/// Begin of the declaration's source range, moved out of macro expansions to
/// the first character of the outermost macro name where it is used.
clang::SourceLocation
getExpansionStart(const clang::SourceManager &sourceManager,
                  const clang::Decl *decl);

/// End of the declaration's source range, moved out of macro expansions (for a
/// function-like macro: the closing parenthesis of the invocation).
clang::SourceLocation getExpansionEnd(const clang::SourceManager &sourceManager,
                                      const clang::Decl *decl);

/// A macro invocation, as the raw encodings of its expansion's begin and end.
using MacroInvocation = std::pair<unsigned, unsigned>;

/// The invocations whose expansion holds the begin or the end of the
/// declaration's range: the macro calls that wrote (part of) it.
std::set<MacroInvocation>
getMacroInvocations(const clang::SourceManager &sourceManager,
                    const clang::Decl *decl);

/// The text from begin up to (not including) end, when both are file
/// locations in one buffer and begin does not come after end; nothing
/// otherwise. Two character pointers of different buffers (a condition that
/// starts in a macro's definition and ends in the file, say) say nothing
/// about the bytes between them.
std::optional<llvm::StringRef>
getFileText(const clang::SourceManager &sourceManager,
            clang::SourceLocation begin, clang::SourceLocation end);

/// The line break that ends the directive at location, read as the
/// preprocessor reads it: backslash-continued lines and comments that run
/// over a line break belong to the directive. The location itself when the
/// file's text cannot be read.
clang::SourceLocation getDirectiveEnd(const clang::SourceManager &sourceManager,
                                      clang::SourceLocation location);

/// The text of a condition as the preprocessor reports its range: from the
/// first character of its first token through the last character of its
/// last one (the range ends where that token begins). Nothing when the
/// range is not in one file, as for getFileText.
std::optional<llvm::StringRef>
getConditionText(const clang::SourceManager &sourceManager,
                 clang::SourceRange condition);

/// Location of the token that follows the token at location, when that next
/// token (comments and white space skipped, raw lexing) has the wanted kind;
/// an invalid location otherwise. A location inside a macro expansion is
/// followed only from the last token of its expansion. Identifiers and
/// keywords come back as tok::raw_identifier.
clang::SourceLocation findTokenAfterLocation(clang::SourceLocation location,
                                             const clang::ASTContext &context,
                                             clang::tok::TokenKind wanted);

/// The comment that follows the token at `location` on its line and ends the
/// line (`}  // namespace x`, `int a;  // counter`), or an invalid range
/// when anything else follows on that line or the token is in a macro
/// expansion. The range runs from the comment's first character to its
/// last.
clang::SourceRange
findTrailingComment(const clang::SourceManager &sourceManager,
                    const clang::LangOptions &langOptions,
                    clang::SourceLocation location);

/// False for the declarations that a block's walk meets without any text of
/// theirs in the block: implicit ones, implicit template instantiations, and
/// template parameters, which belong to the block when their template is no
/// declaration context of its own (a variable template). They neither keep
/// a namespace block nor stand between two.
bool hasTextInBlock(const clang::Decl *decl);

/// True when only blanks stand before `location` on its line; false for a
/// macro location.
bool isFirstOnLine(const clang::SourceManager &sourceManager,
                   clang::SourceLocation location);

/// findTokenAfterLocation with tok::semi.
clang::SourceLocation findSemiAfterLocation(clang::SourceLocation location,
                                            const clang::ASTContext &context);

} // namespace velmo::internal
