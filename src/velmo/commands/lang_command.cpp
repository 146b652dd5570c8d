/*
 * Passes the language on unchecked; the scaffold step's exceptions reach the caller as they are.
 */
#include "velmo/commands/lang_command.h"

#include "velmo/import/scaffold_step.h"

namespace velmo::commands {

void langCommand(config::Context& context, std::string_view language,
                 import::FeatureTable features) {
  import::switchLanguage(context, language, features);
}

}  // namespace velmo::commands
