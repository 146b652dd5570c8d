/*
 * Passes sample_tests::updateTests to config::withProblem as a function, so the command adds no
 * logic of its own.
 */
#include "velmo/commands/update_tests_command.h"

#include "velmo/config/problem_files.h"
#include "velmo/sample_tests/test_directory.h"

namespace velmo::commands {

void updateTestsCommand(config::Context& context, const CommandArguments&) {
  config::withProblem(context, sample_tests::updateTests);
}

}  // namespace velmo::commands
