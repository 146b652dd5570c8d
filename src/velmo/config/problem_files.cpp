/*
 * Finds a problem's folder and its two ini files from the identifier, and reads or creates those
 * files through the Context. The handle functions only join paths; the reading functions and
 * withProblem first refuse identifiers that are no single folder name, then those that
 * activeProblemRefusal rejects, and only then look for the folder. createProblemFiles works on a
 * folder given by the caller and uses the Context just as a temporary workbench.
 */
#include "velmo/config/problem_files.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "velmo/config/config_error.h"
#include "velmo/config/default_contents.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/workspace_state.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::config {
namespace {

namespace fs = std::filesystem;

// A bare join without checks: an absolute identifier would replace the root altogether and ".."
// would climb out of it, so code that goes on to use the disk must call namesFolderInRoot first.
fs::path problemDirectory(const Context& context, std::string_view problemId) {
  return context.root() / fs::path(std::string(problemId));
}

/// The folder of an existing problem. An identifier that could leave the
/// workspace is refused like a problem that is not there.
fs::path existingProblemDirectory(const Context& context, std::string_view problemId) {
  if (!namesFolderInRoot(problemId)) noSuchProblem();
  if (std::optional<std::string> refusal = activeProblemRefusal(context.root(), problemId)) {
    throwMessage(*refusal);
  }
  fs::path directory = problemDirectory(context, problemId);
  // The .velmoproblem folder is what makes a folder a problem here; a problem.ini alone is not
  // enough.
  if (!util::isDirectory(directory / ".velmoproblem")) noSuchProblem();
  return directory;
}

}  // namespace

ConfigFileHandle problemConfigHandle(const Context& context, std::string_view problemId) {
  return {problemDirectory(context, problemId) / "problem.ini"};
}

ConfigFileHandle problemStateHandle(const Context& context, std::string_view problemId) {
  return {problemDirectory(context, problemId) / ".velmoproblem" / "config"};
}

void noSuchProblem() { throwMessage("No such problem"); }

ConfigFileHandle readProblemConfig(Context& context, std::string_view problemId) {
  // Called for its checks alone, which throw on refusal; the handle then builds the same folder
  // path again.
  existingProblemDirectory(context, problemId);
  return context.readConfigFile(problemConfigHandle(context, problemId).path);
}

ConfigFileHandle readProblemState(Context& context, std::string_view problemId) {
  existingProblemDirectory(context, problemId);
  return context.readConfigFile(problemStateHandle(context, problemId).path);
}

types::ProblemType getProblemType(Context& context, std::string_view problemId) {
  ConfigFileHandle handle = readProblemConfig(context, problemId);
  return context.getProp<types::ProblemType>(handle, "problem", "type");
}

void withProblem(Context& context, const ProblemStep& step) {
  const std::string problemId = getActiveProblem(context);
  // A hand-edited state file must not point the step outside the workspace.
  if (!namesFolderInRoot(problemId)) throwMessage("Problem " + problemId + " doesn't exist");
  if (std::optional<std::string> refusal = activeProblemRefusal(context.root(), problemId)) {
    throwMessage(*refusal);
  }
  const fs::path problemDir = context.root() / problemId;
  // Asks only for the folder itself, not for .velmoproblem inside it, so a step may run on a
  // folder that readProblemConfig would refuse.
  if (!util::isDirectory(problemDir)) throwMessage("Problem " + problemId + " doesn't exist");
  step(context, problemId, problemDir);
}

void createProblemFiles(Context& context, const types::Problem& problem, const fs::path& folder) {
  // The import has checked the identifier; this guards the one place that
  // creates folders from it.
  if (newProblemIdFault(problem.problemId) || isReservedProblemId(problem.problemId)) {
    noSuchProblem();
  }
  // Made level by level, never through a link.
  (void)util::OwnFolder(folder, fs::path(".velmoproblem") / "test");

  // Taken before the first file is registered and restored on both ways out. The two handles below
  // are therefore meant for use inside this block only, and both flushes must come before the
  // restore, which would otherwise discard the name and type set in memory.
  const ConfigFiles before = context.snapshot();
  try {
    ConfigFileHandle config =
        context.createConfigFile(folder / "problem.ini", defaultProblemConfig());
    context.setProp<std::string>(config, "problem", "name", problem.problemName);
    context.setProp<types::ProblemType>(config, "problem", "type", problem.problemType);
    ConfigFileHandle state =
        context.createConfigFile(folder / ".velmoproblem" / "config", defaultProblemState());
    context.flushConfigFile(config);
    context.flushConfigFile(state);
  } catch (...) {
    // Rolls back the memory only: folders and files already made on disk stay, and clearing them
    // is left to the caller.
    context.restore(before);
    throw;
  }
  context.restore(before);
}

}  // namespace velmo::config
