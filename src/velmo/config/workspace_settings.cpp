/*
 * Looks up typed settings in velmo.ini, asking readVelmoConfig for the handle on each call and
 * keeping no state here. A missing option is met in one of three ways: a default constant, an
 * empty optional, or an error that stops the command.
 */
#include "velmo/config/workspace_settings.h"

#include "velmo/config/config_error.h"
#include "velmo/config/workspace_config.h"

namespace velmo::config {

// The number is passed on without a range check, so 0 and negative values reach the caller, which
// needs them to tell that the listener is off.
std::int64_t getChelperPort(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return getPropWithDefault<std::int64_t>(context, config, "core", "chelper_port",
                                          kDefaultChelperPort);
}

std::int64_t getCompanionPort(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return getPropWithDefault<std::int64_t>(context, config, "core", "companion_port",
                                          kDefaultCompanionPort);
}

bool getUseLock(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return getPropWithDefault<bool>(context, config, "core", "use_lock", kDefaultUseLock);
}

std::optional<std::string> getBuildAndRunTests(Context& context, std::string_view language) {
  ConfigFileHandle config = readVelmoConfig(context);
  return catchError(
      context,
      [&]() -> std::optional<std::string> {
        // A present but empty option comes back as an optional holding "", so callers must test
        // for a value, not for emptiness.
        return context.getProp<std::string>(config, language, "build_and_run_tests");
      },
      [](const ConfigError& error) -> std::optional<std::string> {
        // Just these two kinds mean that no command is configured. Swallowing others would make a
        // faulty setting look like an absent one.
        if (error.kind == ConfigErrorKind::NoSection || error.kind == ConfigErrorKind::NoOption) {
          return std::nullopt;
        }
        throwError(error);
      });
}

bool getEvaluatesTests(Context& context, std::string_view language) {
  ConfigFileHandle config = readVelmoConfig(context);
  return getPropWithDefault<bool>(context, config, language, "evaluates_tests",
                                  kDefaultEvaluatesTests);
}

// inlineCppWithEntry reads this before its other settings, so a missing option stops the
// submission before any file is written.
std::vector<std::string> getClangOptions(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return context.getProp<std::vector<std::string>>(config, "cpp", "clang_options");
}

std::vector<std::string> getKeepMacros(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  // The fallback is a list of one name. It stands in for a missing key only: a key left empty is
  // present and does not bring ONLINE_JUDGE back.
  return getPropWithDefault<std::vector<std::string>>(context, config, "cpp", "keep_macros",
                                                      {std::string(kDefaultKeepMacro)});
}

std::int64_t getMaxConsequentEmptyLines(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return getPropWithDefault<std::int64_t>(context, config, "cpp", "max_consequent_empty_lines",
                                          kDefaultMaxConsequentEmptyLines);
}

}  // namespace velmo::config
