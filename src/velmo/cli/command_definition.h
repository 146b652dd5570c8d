// The shape of the command line as data: the program, its sub-commands, their
// positional arguments and options. The parser and the help text read it.
#pragma once

#include <span>
#include <string_view>

#include "velmo/commands/command.h"

namespace velmo::cli {

/// A positional argument: required, taken in the order of its command's list.
struct ArgumentDefinition {
  std::string_view metavar;
  std::string_view help;
};

/// An option with a value when metavar is set, otherwise a switch.
struct OptionDefinition {
  /// '\0' when the option has no short form.
  char shortName = '\0';
  std::string_view longName;
  std::string_view metavar;
  std::string_view help;
  /// The value used when the option is absent; shown in the help.
  std::string_view defaultValue;
  bool hasDefault = false;

  bool takesValue() const { return !metavar.empty(); }
};

struct CommandDefinition {
  std::string_view name;
  std::string_view description;
  std::span<const ArgumentDefinition> arguments;
  std::span<const OptionDefinition> options;
  commands::CommandEntry entry;
};

struct ProgramDefinition {
  std::string_view name;
  std::string_view header;
  std::string_view description;
  std::string_view footer;
  std::span<const CommandDefinition> commands;
};

}  // namespace velmo::cli
