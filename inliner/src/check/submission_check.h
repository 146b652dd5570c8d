// The check of every submission before it is written: one more parse of its
// text with the optimizer's options, so that a text the optimizer broke is
// never handed over as the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmo::internal {

struct ReadyPreamble;

/// clang's first error in the file at path, as clang prints it (location,
/// message, the line with a caret, and the notes that go with it), or
/// nullopt when the file compiles. Warnings are not looked for.
///
/// The optimizer's precompiled headers, when given, are used where they
/// apply to the file's own plan as they applied to the optimizer's input;
/// a parse after them that has an error or could differ from the plain one
/// is repeated without them, so the answer is always the plain parse's.
std::optional<std::string>
findSubmissionError(const std::string &path,
                    const std::vector<std::string> &clangOptions,
                    const ReadyPreamble *preamble);

} // namespace velmo::internal
