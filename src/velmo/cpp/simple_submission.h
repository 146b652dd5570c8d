// The submission of the simple C++ language: the solution as it is, followed
// by main.cpp for a stream problem.
#pragma once

#include <string>

namespace velmo::config {
class Context;
}

namespace velmo::cpp {

/// Writes <problem>/submission.cpp (a copy of <problem>/<problem>.cpp, then
/// the text of main.cpp for a stream problem) and copies it to the workspace
/// root. File-system failures escape as exceptions.
void inlineCppSimple(config::Context& context, const std::string& problemId);

}  // namespace velmo::cpp
