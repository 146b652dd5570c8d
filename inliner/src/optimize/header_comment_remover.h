// Marks the comments of each inlined header whose own code all went: the
// comment block above its include guard and the comments of its own text.
// Headers inlined into it decide for themselves, and a comment that a kept
// `#include` line follows stays with that line.
#pragma once

#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceManager.h"

#include "optimize/range_rewriter.h"

namespace velmo::internal {

/// Reads the main file once. Call after every other pass has marked its
/// removals.
void removeCommentsOfRemovedHeaders(const clang::SourceManager &sourceManager,
                                    const clang::LangOptions &langOptions,
                                    RangeRewriter &rewriter);

} // namespace velmo::internal
