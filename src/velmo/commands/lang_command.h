// The `lang` command: generates the active problem's scaffold in a language.
#pragma once

namespace velmo::config {
class Context;
}

namespace velmo::commands {

struct CommandArguments;

/// The scaffold step with the LANG argument.
void langCommand(config::Context& context, const CommandArguments& arguments);

}  // namespace velmo::commands
