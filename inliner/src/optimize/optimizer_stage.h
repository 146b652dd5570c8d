// The optimizer stage: a second clang run over the inlined program that
// removes what the program does not use.
#pragma once

#include <string>
#include <vector>

#include "inline/line_markers.h"

namespace velmo::internal {

struct ReadyPreamble;

/// Parses the file at inlinedPath with the given options and returns the main
/// file's text with unused declarations, inactive preprocessor blocks and
/// unused macros removed (macros named in keepMacros and the blocks that test
/// them stay). The inserted ranges (the builder's line markers, as byte
/// offsets into the file) are removed as if they had never been there.
/// With a preamble, its headers come precompiled: when that parse fails for
/// any reason its messages are dropped and the file is parsed again without
/// them, so messages and results are those of the plain parse. Throws on
/// failure.
std::string optimizeInlinedFile(const std::string &inlinedPath,
                                const std::vector<std::string> &clangOptions,
                                const std::vector<std::string> &keepMacros,
                                const InsertedRanges &inserted = {},
                                const ReadyPreamble *preamble = nullptr);

enum class PrecompiledParse {
  /// The result is the plain parse's; the messages have been printed.
  Done,
  /// clang reported an error; nothing was printed.
  Failed,
  /// Code of the program's before a late header was in the headers' sight,
  /// so the result could differ; nothing was printed.
  NotAsWithout,
};

/// The optimizer's run with the preamble's headers precompiled; result holds
/// the text when Done.
PrecompiledParse
optimizeWithPreamble(const std::string &inlinedPath,
                     const std::vector<std::string> &clangOptions,
                     const std::vector<std::string> &keepMacros,
                     const InsertedRanges &inserted,
                     const ReadyPreamble &preamble, std::string &result);

} // namespace velmo::internal
