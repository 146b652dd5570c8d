#include "velmo/import/scaffold_step.h"

#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/config/workspace_state.h"
#include "velmo/import/language_registry.h"
#include "velmo/util/tree_removal.h"

namespace velmo::import {

void switchLanguage(config::Context& context, std::string_view name, FeatureTable features) {
  std::optional<LanguageEntry> entry = findLanguage(name);
  if (!entry) config::throwMessage("Unknown or unsupported language: " + std::string(name));
  const std::string canonicalName(entry->names.front());

  config::withWorkspaceLock(context, [&] {
    const std::string problemId = config::getActiveProblem(context);
    // A hand-edited state file must not make the scaffold write outside the
    // workspace; such a problem cannot have a state file either.
    if (!config::namesFolderInRoot(problemId)) config::noSuchProblem();
    if (std::optional<std::string> refusal =
            config::activeProblemRefusal(context.root(), problemId)) {
      config::throwMessage(*refusal);
    }
    // The scaffold and the state file are written here: what a killed write
    // left beside them goes.
    const std::filesystem::path folder = context.root() / problemId;
    util::removeStaleTemporaryFiles(folder);
    util::removeStaleTemporaryFiles(folder / ".velmoproblem");
    entry->language.generateScaffold(context, problemId);
    config::ConfigFileHandle state = config::readProblemState(context, problemId);
    context.setProp<std::string>(state, "problem", "language", canonicalName);
    runFeatureHooks(context, &types::Feature::onProblemCodeCreated, problemId, features);
  });
}

}  // namespace velmo::import
