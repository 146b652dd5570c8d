// The internal `eval_tests` command: judge the outputs of the active problem's
// last test run, rewrite its report.txt and print the results summary.
#pragma once

namespace velmo::config {
class Context;
}

namespace velmo::commands {

struct CommandArguments;

/// Reads double_precision and type of the problem's problem.ini, then
/// evaluates <root>/<id>/.velmoproblem/test; stops with the lines of the tests
/// that ended in error. Takes no arguments.
void evalTestsCommand(config::Context& context, const CommandArguments& arguments);

/// The same, callable from another command in its context.
void evalTests(config::Context& context);

}  // namespace velmo::commands
