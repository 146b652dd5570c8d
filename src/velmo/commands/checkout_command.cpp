#include "velmo/commands/checkout_command.h"

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/util/console.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {

void checkoutProblem(config::Context& context, const std::string& argument,
                     const std::optional<std::string>& language, import::FeatureTable features) {
  if (argument.empty()) return;
  // The identifier becomes the active problem, so it must also be one that
  // the state file names and gives back as it is (one folder, no white space
  // at either end): the line printed below names what the next command finds.
  const std::optional<std::string> found = config::findProblemToCheckOut(context.root(), argument);
  if (!found) {
    config::throwMessage("Problem " +
                         util::nameToText(config::trimProblemIdFromCommandLine(argument)) +
                         " doesn't exist");
  }
  const std::string& problemId = *found;

  const std::string current = config::catchError(
      context, [&] { return config::getActiveProblem(context); },
      [](const config::ConfigError&) { return std::string(); });
  if (current == problemId) {
    // With a language the run does switch it, so its own lines are all that
    // is said: "already checked out" would report that nothing was done.
    if (language) {
      import::switchLanguage(context, *language, features);
    } else {
      util::putTextLn(problemId + ": already checked out");
    }
    return;
  }
  config::withWorkspaceLock(context, [&] {
    // What the hooks and the language switch say waits with the line below
    // until the switch is written: a reader that stops reading (`| head -1`)
    // ends the process at the first line, with the switch already made.
    util::HeldOutput held;
    config::setActiveProblem(context, problemId);
    import::runFeatureHooks(context, &types::Feature::onProblemCheckedOut, problemId, features);
    if (language) import::switchLanguage(context, *language, features);
    // On disk before the lock goes, and before the line that reports it: a
    // command that takes the lock next (an archive of this problem) must see
    // the switch and the problem's language.
    context.flushConfigFiles();
    util::putTextLn("Checked out problem " + problemId);
    held.release();
  });
}

}  // namespace velmo::commands
