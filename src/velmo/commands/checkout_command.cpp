#include "velmo/commands/checkout_command.h"

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {
namespace {

// A folder's name may come from anywhere (an unpacked archive, a listing of
// the root): what a terminal would act on, or not show, is shown escaped.
std::string shownName(std::string_view problemId) {
  return util::escapeControlCharacters(util::nameToText(problemId));
}

}  // namespace

void checkoutProblem(config::Context& context, const std::string& argument,
                     const std::optional<std::string>& language, import::FeatureTable features) {
  if (argument.empty()) return;
  // The identifier becomes the active problem, so it must also be one that
  // the state file names and gives back as it is: the line printed below
  // names what the next command finds.
  const std::string trimmed = config::trimProblemIdFromCommandLine(argument);
  if (std::optional<std::string> refusal = config::activeProblemRefusal(context.root(), trimmed)) {
    config::throwMessage(*refusal);
  }
  const std::optional<std::string> found = config::findProblemToCheckOut(context.root(), argument);
  if (!found) config::throwMessage("Problem " + shownName(trimmed) + " doesn't exist");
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
      util::putTextLn(shownName(problemId) + ": already checked out");
    }
    return;
  }
  config::withWorkspaceLock(context, [&] {
    config::setActiveProblem(context, problemId);
    import::runFeatureHooks(context, &types::Feature::onProblemCheckedOut, problemId, features);
    if (language) import::switchLanguage(context, *language, features);
    // Said last, and (like the hooks' lines) held by the lock scope until the
    // switch is on disk: a reader that stops reading (`| head -1`) ends the
    // process at the first line, with the switch already made. Inside
    // `archive` the switch is written with the rest of the archive's changes.
    util::putTextLn("Checked out problem " + shownName(problemId));
  });
}

}  // namespace velmo::commands
