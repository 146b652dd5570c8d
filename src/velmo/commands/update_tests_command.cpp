#include "velmo/commands/update_tests_command.h"

#include "velmo/sample_tests/test_directory.h"
#include "velmo/sample_tests/with_problem.h"

namespace velmo::commands {

void updateTestsCommand(config::Context& context, const CommandArguments&) {
  sample_tests::withProblem(context, sample_tests::updateTests);
}

}  // namespace velmo::commands
