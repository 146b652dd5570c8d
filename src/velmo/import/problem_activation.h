// Turning a freshly made problem folder into a complete problem, and saving a
// problem that a judge's page gave.
#pragma once

#include <filesystem>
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

/// Under the workspace lock, in the existing folder <root>/<id>: makes the
/// problem active (in memory), creates .velmoproblem/test and writes
/// problem.ini and the state file to disk at once, refreshes the test
/// directory and test list, then runs the scaffold step with core.language
/// and writes the state file (with the language) to disk again. Prints
/// nothing itself.
void activateNewProblem(config::Context& context, const types::Problem& problem,
                        FeatureTable features = featureRegistry());

/// Creates <root>/<id> (refusing an identifier that fails config::isValidPageProblemId
/// and "Problem directory already exists: <path>"), writes the tests as
/// case<N>.in/.out unchanged, activates the problem and prints "Problem
/// successfully parsed into folder <id>". A file at the folder's path and
/// every other file-system failure is an IoError.
void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests,
                       FeatureTable features = featureRegistry());

}  // namespace velmo::import
