#include "velmo/commands/lang_command.h"

#include "velmo/commands/command.h"
#include "velmo/import/scaffold_step.h"

namespace velmo::commands {

void langCommand(config::Context& context, const CommandArguments& arguments) {
  import::switchLanguage(context, arguments.positional(0));
}

}  // namespace velmo::commands
