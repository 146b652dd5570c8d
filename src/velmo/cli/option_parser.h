// The generic command-line parser over a ProgramDefinition: one required
// sub-command, its positional arguments and options in any order, long options
// by any unambiguous prefix, and help on request or on error.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "velmo/cli/command_definition.h"
#include "velmo/commands/command.h"

namespace velmo::cli {

/// The command line named a sub-command and gave it everything it needs.
struct ParsedCommand {
  const CommandDefinition* command = nullptr;
  commands::CommandArguments arguments;
};

/// -h or --help: the help of the level where it stood, for standard output.
struct HelpRequest {
  std::string text;
};

/// The command line is wrong: the message and the help of the level
/// concerned, for standard error.
struct UsageError {
  std::string message;
  std::string help;
};

using ParseOutcome = std::variant<ParsedCommand, HelpRequest, UsageError>;

/// Parses the arguments after the program name. Values are taken as given.
ParseOutcome parseCommandLine(const ProgramDefinition& program,
                              const std::vector<std::string>& arguments);

}  // namespace velmo::cli
