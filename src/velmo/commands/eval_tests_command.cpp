/*
 * Judges the active problem's outputs: its id selects both the settings file and the test
 * directory, and evaluateTestDirectory works with the two settings read here. The command entry
 * only drops its arguments, which leaves evalTests callable without any.
 */
#include "velmo/commands/eval_tests_command.h"

#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_state.h"
#include "velmo/sample_tests/test_evaluation.h"
#include "velmo/types/problem_type_text.h"

namespace velmo::commands {

void evalTests(config::Context& context) {
  std::string problemId = config::getActiveProblem(context);
  // A braced list is evaluated left to right, so double_precision is read before type.
  config::ConfigFileHandle problemConfig = config::readProblemConfig(context, problemId);
  // Both settings are read before any file of the test directory is touched.
  sample_tests::ComparisonSettings settings{
      context.getProp<double>(problemConfig, "problem", "double_precision"),
      context.getProp<types::ProblemType>(problemConfig, "problem", "type")};
  sample_tests::evaluateTestDirectory(context.root() / problemId / ".velmoproblem" / "test",
                                      settings);
}

void evalTestsCommand(config::Context& context, const CommandArguments&) { evalTests(context); }

}  // namespace velmo::commands
