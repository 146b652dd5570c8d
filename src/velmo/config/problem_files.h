// A problem's two files: <root>/<id>/problem.ini, which describes the problem,
// and <root>/<id>/.velmoproblem/config, which records the language in use.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "velmo/config/context.h"
#include "velmo/types/problem.h"

namespace velmo::config {

/// The handle of <root>/<id>/problem.ini; reads, checks and registers nothing.
ConfigFileHandle problemConfigHandle(const Context& context, std::string_view problemId);

/// The handle of <root>/<id>/.velmoproblem/config; reads, checks and registers nothing.
ConfigFileHandle problemStateHandle(const Context& context, std::string_view problemId);

/// Stops the command with "No such problem".
[[noreturn]] void noSuchProblem();

/// Loads problem.ini once per command when <root>/<id>/.velmoproblem is a
/// directory (tested on every call, links followed); otherwise, and for an
/// identifier that is not one folder name ("", ".", "..", a "/"), "No such
/// problem". A folder that is no problem of the user's stops the command with
/// the reason (activeProblemRefusal). A missing file is an IoError.
ConfigFileHandle readProblemConfig(Context& context, std::string_view problemId);

/// The same for the problem state file.
ConfigFileHandle readProblemState(Context& context, std::string_view problemId);

/// The problem's type, option `type` of section `problem` of its problem.ini.
types::ProblemType getProblemType(Context& context, std::string_view problemId);

/// A step over one problem: its identifier and its directory <root>/<id>.
using ProblemStep = std::function<void(Context& context, const std::string& problemId,
                                       const std::filesystem::path& problemDir)>;

/// Runs the step on the active problem. Stops with the no-active-problem
/// message, or with "Problem <id> doesn't exist" when <id> is not one folder
/// name or <root>/<id> is not a directory (links followed), or with the reason
/// that activeProblemRefusal gives, before the step runs.
void withProblem(Context& context, const ProblemStep& step);

/// Writes the files of a new problem into `folder`, the folder that becomes
/// <root>/<id> (a staging folder, see import/problem_staging.h): makes
/// .velmoproblem/test with its parents, problem.ini from the default content
/// with the problem's name and type, and the state file from its default
/// content, problem.ini first, both on disk when it returns. The context is
/// left as it was: nothing in memory keeps a path below the folder, which is
/// about to move. Callers set the active problem and pick the language once
/// the folder is in place.
void createProblemFiles(Context& context, const types::Problem& problem,
                        const std::filesystem::path& folder);

}  // namespace velmo::config
