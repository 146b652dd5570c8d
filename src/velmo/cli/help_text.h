// The help texts generated from the command table, laid out for 80 columns.
#pragma once

#include <string>

#include "velmo/cli/command_definition.h"

namespace velmo::cli {

/// The top level's help: header, usage, description, options, the list of
/// sub-commands and the footer. Ends with a line feed.
std::string programHelp(const ProgramDefinition& program);

/// A sub-command's help: its usage line, description and every argument and
/// option with its help text. Ends with a line feed.
std::string commandHelp(const ProgramDefinition& program, const CommandDefinition& command);

}  // namespace velmo::cli
