// The `update_tests` command: the test programs run it before every test run.
#pragma once

namespace velmo::config {
class Context;
}

namespace velmo::commands {

struct CommandArguments;

/// Refreshes the active problem's test directory and test list. Takes no arguments.
void updateTestsCommand(config::Context& context, const CommandArguments& arguments);

}  // namespace velmo::commands
