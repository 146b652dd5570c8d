// The `archive` command: moves a problem into the dated archive folder,
// checks out the next problem when the archived one was active, and lets the
// features react.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "velmo/import/feature_registry.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// The names of the root's entries that hold a problem that checkout takes by
/// that very name (see config::findProblemToCheckOut), whole, sorted by code
/// point.
std::vector<std::string> listProblemIds(const std::filesystem::path& root);

/// Under the workspace lock: "Problem <id> doesn't exist" unless the trimmed
/// argument names a problem; moves it into the archive; when it was the active
/// problem, checks out the first of listProblemIds (none when the list is
/// empty); runs the features' onProblemRemoved hooks. A problem that could not
/// be deleted entirely after its complete copy stops the command with the path
/// that failed.
void archiveProblem(config::Context& context, const std::string& argument,
                    import::FeatureTable features = import::featureRegistry());

}  // namespace velmo::commands
