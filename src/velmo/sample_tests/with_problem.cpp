/*
 * Resolves the active problem to a directory under the workspace root and passes both to the step,
 * once the identifier is known to be plain and the directory to exist.
 */
#include "velmo/sample_tests/with_problem.h"

#include <system_error>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_state.h"

namespace velmo::sample_tests {

void withProblem(config::Context& context, const ProblemStep& step) {
  const std::string problemId = config::getActiveProblem(context);
  // A hand-edited state file must not point the refresh outside the workspace.
  if (!config::isPlainProblemId(problemId))
    config::throwMessage("Problem " + problemId + " doesn't exist");
  const std::filesystem::path problemDir = context.root() / problemId;
  std::error_code error;
  // With the error_code overload a failed lookup counts as "not a directory" instead of throwing a
  // filesystem error.
  if (!std::filesystem::is_directory(problemDir, error))
    config::throwMessage("Problem " + problemId + " doesn't exist");
  step(context, problemId, problemDir);
}

}  // namespace velmo::sample_tests
