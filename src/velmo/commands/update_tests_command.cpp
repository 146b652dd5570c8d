#include "velmo/commands/update_tests_command.h"

#include "velmo/config/problem_files.h"
#include "velmo/testing/test_directory.h"

namespace velmo::commands {

void updateTestsCommand(config::Context& context, const CommandArguments&) {
  config::withProblem(context, testing::updateTests);
}

}  // namespace velmo::commands
