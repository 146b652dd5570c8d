/*
 * Looks up parsed values by long name without building a string for the key; an option given as
 * empty text stays distinct from an absent one.
 */
#include "velmo/commands/command.h"

#include "velmo/config/config_error.h"

namespace velmo::commands {

std::optional<std::string> CommandArguments::option(std::string_view longName) const {
  auto found = options.find(longName);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

bool CommandArguments::hasSwitch(std::string_view longName) const {
  return switches.find(longName) != switches.end();
}

}  // namespace velmo::commands
