// The Codelite feature's hooks: after a scaffold or a checkout, the problem's
// project, the library and submission projects and the workspace file; after
// an archive, the workspace file alone.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "velmo/types/operations.h"

namespace velmo::config {
class Context;
}

namespace velmo::codelite {

/// The Codelite projects of the language a problem records, given the name its
/// state file holds.
using CodeliteProjectsOf = std::function<types::CodeliteProjects(std::string_view language)>;

/// For a problem whose recorded language gets Codelite projects: the library
/// project first when the language builds against it, then <id>/<id>.project
/// and submission/submission.project (each written once), then velmo.workspace.
/// Other languages: nothing. Stops the command with "No such problem" for a
/// problem without state, the configuration error of a state file without the
/// language, and the errors of the steps.
void generateCodeliteProjects(config::Context& context, const std::string& problemId,
                              const CodeliteProjectsOf& projectsOf);

/// Rebuilds velmo.workspace; the identifier is not used.
void regenerateCodeliteWorkspace(config::Context& context, const std::string& problemId);

/// What a problem's project runs after each build: the executable, quoted for
/// the shell unless it is made of characters the shell takes as they are,
/// then " make".
std::string postBuildCommand(const std::filesystem::path& executable);

}  // namespace velmo::codelite
