#include "velmo/sample_tests/builders.h"

#include "velmo/sample_tests/previous_run.h"
#include "velmo/util/console.h"

namespace velmo::sample_tests {

namespace {

// What a test program that ends with eval_tests' failure exits with: the
// failure code 0x5A3F1 does not fit in a POSIX exit status, so it arrives as 255.
constexpr int kToolFailureStatus = 255;

bool hasBuildCommand(config::Context& context, const config::ConfigFileHandle& velmoConfig,
                     const std::string& section) {
  return config::catchError(
      context,
      [&] {
        context.getProp<std::string>(velmoConfig, section, "build_and_run_tests");
        return true;
      },
      [](const config::ConfigError& error) -> bool {
        if (error.kind == config::ConfigErrorKind::NoSection ||
            error.kind == config::ConfigErrorKind::NoOption) {
          return false;
        }
        config::throwError(error);
      });
}

}  // namespace

std::optional<std::string> findBuilderSection(config::Context& context,
                                              const config::ConfigFileHandle& velmoConfig,
                                              const std::vector<std::string>& aliases) {
  // Every alias is looked up, so a broken section further down the list still
  // stops the command before any builder runs.
  std::optional<std::string> found;
  for (const std::string& alias : aliases) {
    if (hasBuildCommand(context, velmoConfig, alias) && !found) found = alias;
  }
  return found;
}

types::BuilderResult noneBuilder() {
  util::putTextLn(
      "No builder configured. Continuing in assumption that tests have been run by an external "
      "tool");
  return types::BuilderResult::NoEvalTests;
}

types::BuilderResult customBuilder(config::Context& context,
                                   const config::ConfigFileHandle& velmoConfig,
                                   const std::string& section,
                                   const std::filesystem::path& problemDir,
                                   const ShellRunner& runShell) {
  std::string command = context.getProp<std::string>(velmoConfig, section, "build_and_run_tests");
  bool evaluatesTests =
      config::getPropWithDefault<bool>(context, velmoConfig, section, "evaluates_tests", true);
  util::putTextLn("Executing custom test runner: " + section + "\n" + command + "\n");
  // A run that stops before its test program writes a report must not leave
  // the last run's report and outputs to be read as its own.
  setAsidePreviousRun(problemDir);
  int exitCode = runShell(command, problemDir);
  if (exitCode == 0) {
    util::putTextLn("Done");
    return evaluatesTests ? types::BuilderResult::TestsPassed : types::BuilderResult::NoEvalTests;
  }
  util::putTextLn("Builder exit code " + std::to_string(exitCode));
  if (evaluatesTests && exitCode == kToolFailureStatus) return types::BuilderResult::TestsFailed;
  return types::BuilderResult::BuildFailed;
}

}  // namespace velmo::sample_tests
