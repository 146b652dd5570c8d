// Runs a step on the active problem once its directory is known to exist.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace velmo::config {
class Context;
}

namespace velmo::sample_tests {

/// A step over one problem: its identifier and its directory <root>/<id>.
using ProblemStep = std::function<void(config::Context& context, const std::string& problemId,
                                       const std::filesystem::path& problemDir)>;

/// Runs the step on the active problem. Stops with the no-active-problem
/// message, or with "Problem <id> doesn't exist" when <root>/<id> is not a
/// directory (links followed), before the step runs.
void withProblem(config::Context& context, const ProblemStep& step);

}  // namespace velmo::sample_tests
