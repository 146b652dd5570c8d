// What a sub-command receives from the command line, and the two shapes of
// command entry the command table binds to its rows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// The parsed values of one command line, as given (nothing is validated).
/// Options and switches are keyed by their long names without the dashes.
struct CommandArguments {
  /// The selected sub-command, as spelled in the command table.
  std::string command;
  /// The positional arguments, in the order the table lists them; all present.
  std::vector<std::string> positionals;
  /// Options that were given, plus those with a default that were not.
  std::map<std::string, std::string, std::less<>> options;
  /// Switches that were given.
  std::set<std::string, std::less<>> switches;

  const std::string& positional(std::size_t index) const { return positionals.at(index); }
  /// The option's value; empty when it was not given and has no default.
  std::optional<std::string> option(std::string_view longName) const;
  bool hasSwitch(std::string_view longName) const;
};

/// A command run by the command runner in a fresh context on the workspace
/// root. It fails by throwing config::CommandError; any other exception is an
/// unexpected failure.
using CommandAction = void (*)(config::Context& context, const CommandArguments& arguments);

/// A command that takes the workspace root directly and runs outside the
/// runner (no configuration write-back, no executable-path record).
using DirectCommand = void (*)(const std::filesystem::path& root,
                               const CommandArguments& arguments);

/// What a row of the command table runs: exactly one of the two is set.
struct CommandEntry {
  CommandAction action = nullptr;
  DirectCommand direct = nullptr;
};

}  // namespace velmo::commands
