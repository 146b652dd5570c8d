// Turning a freshly made problem folder into a complete problem, and saving a
// problem that a judge's page gave.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/types/problem.h"

namespace velmo::config {
class Context;
}

namespace velmo::import {

/// Creates exactly one new folder, mode 0777 less the umask; anything already
/// at the path (the root itself for an empty name) is an IoError.
void makeProblemDirectory(const std::filesystem::path& directory);

/// Makes the new folder <root>/<id> ("Problem directory already exists:
/// <path>" when a directory is there; anything else there is an IoError) and
/// runs `fill` in it, with the marker file ".velmo-incomplete" in the folder
/// until `fill` has succeeded. When `fill` fails in any way, the folder and
/// all it holds go again before the failure passes on; a folder that still
/// holds the marker (its run was killed) is removed and made anew. Either
/// way the command can be retried.
void createProblemFolder(config::Context& context, const std::string& problemId,
                         const std::function<void(const std::filesystem::path&)>& fill);

/// Under the workspace lock, in the existing folder <root>/<id>: makes the
/// problem active (in memory), creates .velmoproblem/test and writes
/// problem.ini and the state file to disk at once, refreshes the test
/// directory and test list, then runs the scaffold step with core.language
/// and writes the state file (with the language) to disk again. Prints
/// nothing itself.
void activateNewProblem(config::Context& context, const types::Problem& problem,
                        FeatureTable features = featureRegistry());

/// Creates <root>/<id> through createProblemFolder (refusing a reserved
/// identifier and one that fails config::isProblemIdFromPage), writes the tests as
/// case<N>.in/.out unchanged, activates the problem and prints "Problem
/// successfully parsed into folder <id>". A file at the folder's path and
/// every other file-system failure is an IoError.
void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests,
                       FeatureTable features = featureRegistry());

}  // namespace velmo::import
