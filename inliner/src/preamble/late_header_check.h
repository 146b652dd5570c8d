// Whether precompiling a header that the program includes after code of its
// own leaves the parse as it was. The headers come first then, so they no
// longer see the declarations written before them; that changes nothing
// when none of those could be found by a header: each sits in a namespace
// of the program's own, or is named by a word that no header spells.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "clang/AST/Decl.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/PPCallbacks.h"

namespace clang {
class ASTContext;
} // namespace clang

namespace velmo::internal {

/// True when each main-file declaration among topLevel that begins before
/// limit (a location in the main file) ends before it and is out of the
/// headers' sight.
bool areOutOfTheHeadersSight(
    const std::vector<clang::Decl *> &topLevel,
    const clang::SourceManager &sourceManager, clang::SourceLocation limit,
    const std::unordered_set<std::string_view> &spelled);

/// Where the main file first includes each late header of a preamble.
using LateHeaderIncludes = std::map<std::string, clang::SourceLocation>;

/// Fills the late-header includes while the main file is preprocessed.
class LateHeaderIncludeWatcher : public clang::PPCallbacks {
public:
  LateHeaderIncludeWatcher(const clang::SourceManager &sourceManager,
                           const std::vector<std::string> &headers,
                           LateHeaderIncludes &found)
      : sourceManager(sourceManager), headers(headers), found(found) {}

  void InclusionDirective(clang::SourceLocation hashLocation,
                          const clang::Token &, llvm::StringRef fileName,
                          bool isAngled, clang::CharSourceRange,
                          clang::OptionalFileEntryRef, llvm::StringRef,
                          llvm::StringRef, const clang::Module *,
                          clang::SrcMgr::CharacteristicKind) override;

private:
  const clang::SourceManager &sourceManager;
  const std::vector<std::string> &headers;
  LateHeaderIncludes &found;
};

/// The declarations a parse after precompiled headers made itself.
std::vector<clang::Decl *> declsOfThisParse(clang::ASTContext &context);

/// Whether a parse after precompiled headers that spell `spelled` equals the
/// plain one as far as their late headers go: each is included by the main
/// file itself, and what the main file declares before the last of them is
/// out of their sight.
bool lateHeadersWereOutOfSight(
    const std::vector<std::string> &lateHeaders,
    const std::unordered_set<std::string_view> &spelled,
    const LateHeaderIncludes &includes,
    const std::vector<clang::Decl *> &parsed,
    const clang::SourceManager &sourceManager);

} // namespace velmo::internal
