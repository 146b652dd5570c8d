// The submission of the C# language: the solution as it is, followed by
// main.cs for a stream problem.
#pragma once

#include <string>

namespace velmo::config {
class Context;
}

namespace velmo::csharp {

/// Writes <root>/<id>/submission.cs (the bytes of <id>.cs, then for a stream
/// problem the text of main.cs, with a line feed between them when the
/// solution does not end with one) and the same bytes to <root>/submission.cs,
/// each replaced whole and given the solution's permission bits. main.cs is
/// read before anything is written; a main.cs that is not UTF-8 stops the
/// command. File-system failures throw util::IoError, among them a solution
/// file that is the submission itself (the problem "submission").
void inlineCSharp(config::Context& context, const std::string& problemId);

}  // namespace velmo::csharp
