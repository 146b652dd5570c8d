/*
 * Runs the active problem's tests and turns the builder's verdict into the command's outcome. The
 * problem's state names its language, the language's names become candidate sections of the
 * workspace configuration, and the section found decides between the custom and the none builder.
 * The shell runner is a parameter, so runTests can be driven without the system shell.
 */
#include "velmo/commands/test_command.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/commands/eval_tests_command.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/language_registry.h"
#include "velmo/sample_tests/builders.h"

namespace velmo::commands {

namespace {

// The language's names are the candidate sections; the language text itself is
// not one, so an unknown language has none.
std::vector<std::string> builderSections(std::string_view language) {
  // Stays empty for an unknown language, so findBuilderSection gets no candidates to look in. The
  // registry's order of names is kept because it sets their precedence.
  std::vector<std::string> sections;
  if (std::optional<import::LanguageEntry> entry = import::findLanguage(language)) {
    sections.assign(entry->names.begin(), entry->names.end());
  }
  return sections;
}

}  // namespace

void runTests(config::Context& context, const sample_tests::ShellRunner& runShell) {
  std::string problemId = config::getActiveProblem(context);
  config::ConfigFileHandle problemState = config::readProblemState(context, problemId);
  // The language comes from the problem's state file, while the build settings below come from the
  // workspace configuration.
  std::string language = context.getProp<std::string>(problemState, "problem", "language");
  config::ConfigFileHandle velmoConfig = config::readVelmoConfig(context);
  std::optional<std::string> section =
      sample_tests::findBuilderSection(context, velmoConfig, builderSections(language));
  types::BuilderResult result =
      section ? sample_tests::customBuilder(context, velmoConfig, *section,
                                            context.root() / problemId, runShell)
              : sample_tests::noneBuilder();
  // The two failure cases need no break: throwMessage is [[noreturn]], so control cannot fall into
  // the next case.
  switch (result) {
    case types::BuilderResult::BuildFailed:
      config::throwMessage("Build failed");
    case types::BuilderResult::TestsFailed:
      config::throwMessage("Tests failed");
    // The builder has left the outputs unjudged, so the result of the command now rests on
    // evalTests, whose errors pass through unchanged.
    case types::BuilderResult::NoEvalTests:
      evalTests(context);
      return;
    case types::BuilderResult::TestsPassed:
      return;
  }
}

void testCommand(config::Context& context, const CommandArguments&) {
  runTests(context, sample_tests::runShellCommand);
}

}  // namespace velmo::commands
