/*
 * Records which problem is active as one option of the state file, working on the copy the context
 * has loaded. A change made by setActiveProblem reaches the disk only when the context's files are
 * flushed.
 */
#include "velmo/config/workspace_state.h"

#include <utility>

#include "velmo/config/config_error.h"

namespace velmo::config {

std::filesystem::path velmoStatePath(const Context& context) {
  return context.root() / ".velmo" / "config";
}

ConfigFileHandle readVelmoState(Context& context) {
  return context.readConfigFile(velmoStatePath(context));
}

ConfigFileHandle createVelmoState(Context& context, IniConfig content) {
  return context.createConfigFile(velmoStatePath(context), std::move(content));
}

// The name is not checked here. It must already satisfy readsBackFromStateFile, or a later command
// would read a different name.
void setActiveProblem(Context& context, const std::string& problemId) {
  ConfigFileHandle state = readVelmoState(context);
  context.setProp<std::string>(state, "core", "problem", problemId);
}

std::optional<std::string> findActiveProblem(Context& context) {
  ConfigFileHandle state = readVelmoState(context);
  // The empty default folds a missing option into the empty case, so the one test below covers
  // both.
  std::string problem =
      getPropWithDefault<std::string>(context, state, "core", "problem", std::string());
  if (problem.empty()) return std::nullopt;
  return problem;
}

std::string getActiveProblem(Context& context) {
  std::optional<std::string> problem = findActiveProblem(context);
  if (!problem) {
    throwMessage(
        "No active problem. Switch to an existing problem with `velmo checkout <problemID>`");
  }
  return *problem;
}

}  // namespace velmo::config
