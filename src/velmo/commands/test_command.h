// The `test` command: build and run the active problem's tests with the
// builder configured for its language, then evaluate them unless the builder
// judged them itself.
#pragma once

#include "velmo/sample_tests/shell_command.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

struct CommandArguments;

/// Picks the custom builder when velmo.ini has build_and_run_tests in the
/// section of one of the language's names (in the language's order), else the
/// none builder. "Build failed" and "Tests failed" stop the command; a builder
/// that leaves evaluation to the tool is followed by eval_tests' work.
void runTests(config::Context& context, const sample_tests::ShellRunner& runShell);

/// runTests with the system shell. Takes no arguments.
void testCommand(config::Context& context, const CommandArguments& arguments);

}  // namespace velmo::commands
