// The builders of the test command: the custom builder runs the shell command
// that velmo.ini configures for the problem's language; the none builder
// assumes an outside tool ran the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "velmo/config/context.h"
#include "velmo/sample_tests/shell_command.h"
#include "velmo/types/problem.h"

namespace velmo::sample_tests {

/// The first of the language's aliases whose section of velmo.ini holds
/// build_and_run_tests. Other errors of the look-up stop the command.
std::optional<std::string> findBuilderSection(config::Context& context,
                                              const config::ConfigFileHandle& velmoConfig,
                                              const std::vector<std::string>& aliases);

/// Prints "No builder configured. ..." and leaves the evaluation to the caller.
types::BuilderResult noneBuilder();

/// Runs the section's build_and_run_tests in the problem directory, announced
/// by "Executing custom test runner: <section>", the command and an empty line,
/// after setting the last run's report and outputs aside (setAsidePreviousRun).
/// Exit code 0 prints "Done" and gives TestsPassed, or NoEvalTests when the
/// section's evaluates_tests (default true) is false. Any other code prints
/// "Builder exit code <n>" and gives BuildFailed, except that with
/// evaluates_tests the tool's own failure status 255 gives TestsFailed.
types::BuilderResult customBuilder(config::Context& context,
                                   const config::ConfigFileHandle& velmoConfig,
                                   const std::string& section,
                                   const std::filesystem::path& problemDir,
                                   const ShellRunner& runShell);

}  // namespace velmo::sample_tests
