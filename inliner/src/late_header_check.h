// Whether precompiling a header that the program includes after code of its
// own leaves the parse as it was. The headers come first then, so they no
// longer see the declarations written before them; that changes nothing
// when none of those could be found by a header: each sits in a namespace
// of the program's own, or is named by a word that no header spells.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "clang/AST/Decl.h"
#include "clang/Basic/SourceManager.h"

namespace velmo::internal {

/// True when each main-file declaration among topLevel that begins before
/// limit (a location in the main file) ends before it and is out of the
/// headers' sight.
bool areOutOfTheHeadersSight(
    const std::vector<clang::Decl *> &topLevel,
    const clang::SourceManager &sourceManager, clang::SourceLocation limit,
    const std::unordered_set<std::string_view> &spelled);

} // namespace velmo::internal
