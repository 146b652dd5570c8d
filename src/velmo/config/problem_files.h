// A problem's two files: <root>/<id>/problem.ini, which describes the problem,
// and <root>/<id>/.velmoproblem/config, which records the language in use.
#pragma once

#include <string_view>

#include "velmo/config/context.h"
#include "velmo/types/problem.h"

namespace velmo::config {

/// Whether the identifier names one folder directly below the root: not empty,
/// not "." or "..", and no "/" or NUL (so never an absolute path).
bool isPlainProblemId(std::string_view problemId);

/// The handle of <root>/<id>/problem.ini; reads, checks and registers nothing.
ConfigFileHandle problemConfigHandle(const Context& context, std::string_view problemId);

/// The handle of <root>/<id>/.velmoproblem/config; reads, checks and registers nothing.
ConfigFileHandle problemStateHandle(const Context& context, std::string_view problemId);

/// Stops the command with "No such problem".
[[noreturn]] void noSuchProblem();

/// Loads problem.ini once per command when <root>/<id>/.velmoproblem is a
/// directory (tested on every call, links followed); otherwise, and for an
/// identifier that is not plain, "No such problem". A missing file is an IoError.
ConfigFileHandle readProblemConfig(Context& context, std::string_view problemId);

/// The same for the problem state file.
ConfigFileHandle readProblemState(Context& context, std::string_view problemId);

/// The problem's type: option `type` of section `problem` of its problem.ini,
/// loaded with readProblemConfig.
types::ProblemType readProblemType(Context& context, std::string_view problemId);

/// Creates the files of a new problem whose folder exists: makes
/// .velmoproblem/test with its parents, registers problem.ini from the default
/// content with the problem's name and type and the state file from its
/// default content, and writes both to disk at once (problem.ini first).
/// Callers set the active problem before and pick the language after.
void createProblemFiles(Context& context, const types::Problem& problem);

}  // namespace velmo::config
