#include "velmo/commands/archive_command.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "velmo/commands/checkout_command.h"
#include "velmo/commands/problem_archive.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

/// The active problem, or "" when none is set: archiving needs none. A state
/// file that cannot be read stops the command like every other reader.
std::string activeProblemOrNone(config::Context& context) {
  const config::ConfigFileHandle state = config::readVelmoState(context);
  return config::getPropWithDefault<std::string>(context, state, "core", "problem", "");
}

}  // namespace

std::vector<std::string> listProblemIds(const fs::path& root) {
  std::vector<std::string> ids;
  std::error_code error;
  fs::directory_iterator it(root, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    // The whole name: "a.old" is the problem a.old, which checkout finds. Only
    // a name that checkout takes as it is: the next problem is checked out
    // after the move, when a refusal would leave the state file naming the
    // archived one.
    std::string name = it->path().filename().string();
    if (config::findProblemToCheckOut(root, name) == name) ids.push_back(std::move(name));
  }
  if (error) util::throwIoError(util::pathToText(root), "list directory", error.value());
  std::sort(ids.begin(), ids.end());
  return ids;
}

void archiveProblem(config::Context& context, const std::string& argument,
                    import::FeatureTable features) {
  config::withWorkspaceLock(context, [&] {
    const std::string problemId = config::trimProblemIdFromCommandLine(argument);
    if (std::optional<std::string> refusal =
            config::existingProblemRefusal(context.root(), problemId)) {
      config::throwMessage(*refusal);
    }
    if (!config::findProblemFromCommandLine(context.root(), problemId)) {
      config::throwMessage("Problem " + util::nameToText(problemId) + " doesn't exist");
    }
    // Read before anything moves, so a broken state file stops the command
    // with the problem still in place.
    const bool wasActive = activeProblemOrNone(context) == problemId;
    const ArchiveMove move = moveProblemToArchive(context.root(), problemId, std::time(nullptr));
    if (!move.deleteFailure.empty()) {
      config::throwMessage("Problem " + problemId + " was copied to " +
                           util::pathToText(move.destination) + ", but couldn't delete " +
                           move.deleteFailure);
    }

    if (wasActive) {
      std::vector<std::string> remaining = listProblemIds(context.root());
      // A top-level folder that survived a partial deletion is not "next".
      std::erase(remaining, problemId);
      checkoutProblem(context, remaining.empty() ? std::string() : remaining.front(), std::nullopt,
                      features);
    }
    import::runFeatureHooks(context, &types::Feature::onProblemRemoved, problemId, features);
  });
}

}  // namespace velmo::commands
