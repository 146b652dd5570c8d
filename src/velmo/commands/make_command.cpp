/*
 * Refreshes the active problem's tests and then has its language inline the code. Each step gets
 * the problem through its own withProblem call, and an exception from the first keeps the second
 * from running.
 */
#include "velmo/commands/make_command.h"

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/import/language_registry.h"
#include "velmo/sample_tests/test_directory.h"

namespace velmo::commands {

// The directory goes unused; the parameter is there to fit the callback that withProblem calls.
void prepareSubmission(config::Context& context, const std::string& problemId,
                       const std::filesystem::path&) {
  config::ConfigFileHandle state = config::readProblemState(context, problemId);
  std::string name = context.getProp<std::string>(state, "problem", "language");
  auto language = import::findLanguage(name);
  if (!language) config::throwMessage("Unsupported programming language " + name);
  language->language.inlineCode(context, problemId);
}

void makeCommand(config::Context& context, const CommandArguments&) {
  config::withProblem(context, sample_tests::updateTests);
  config::withProblem(context, prepareSubmission);
}

}  // namespace velmo::commands
