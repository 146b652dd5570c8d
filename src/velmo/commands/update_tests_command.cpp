#include "velmo/commands/update_tests_command.h"

#include "velmo/testing/test_directory.h"
#include "velmo/testing/with_problem.h"

namespace velmo::commands {

void updateTestsCommand(config::Context& context, const CommandArguments&) {
  testing::withProblem(context, testing::updateTests);
}

}  // namespace velmo::commands
