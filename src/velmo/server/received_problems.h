// Saving the problems that one request of a browser extension carried.
#pragma once

#include <filesystem>
#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/types/operations.h"

namespace velmo::server {

/// Saves the problems in list order, each as `velmo problem` saves a parsed
/// problem, in one fresh context on the root; then makes the first problem
/// that was saved the active one and writes the context back. Every problem is
/// attempted: a refusal prints its message (an identifier or a file name that
/// would leave the problem's folder is refused first), another failure prints
/// "velmo: <text>" on standard error, and either way the next problem goes on.
/// An empty list prints "The contest is empty". Calls of all tasks run one
/// after another, so concurrent requests never meet at the workspace lock.
/// Never throws.
void saveReceivedProblems(const std::filesystem::path& root,
                          const std::vector<types::ParsedProblem>& problems,
                          import::FeatureTable features = import::featureRegistry());

}  // namespace velmo::server
