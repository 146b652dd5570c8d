// The optimizer stage: a second clang run over the inlined program that
// removes what the program does not use.
#pragma once

#include <string>
#include <vector>

#include "line_markers.h"

namespace velmo::internal {

struct ReadyPreamble;

/// Parses the file at inlinedPath with the given options and returns the main
/// file's text with unused declarations, inactive preprocessor blocks and
/// unused macros removed (macros named in macrosToKeep and the blocks that test
/// them stay). The inserted ranges (the builder's line markers, as byte
/// offsets into the file) are removed as if they had never been there.
/// With a preamble, its headers come precompiled: when that parse fails for
/// any reason its messages are dropped and the file is parsed again without
/// them, so messages and results are those of the plain parse. Throws on
/// failure.
std::string optimizeInlinedFile(const std::string &inlinedPath,
                                const std::vector<std::string> &clangOptions,
                                const std::vector<std::string> &macrosToKeep,
                                const InsertedRanges &inserted = {},
                                const ReadyPreamble *preamble = nullptr);

} // namespace velmo::internal
