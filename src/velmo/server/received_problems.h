// Saving the problems that one request of a browser extension carried.
#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/types/operations.h"

namespace velmo::server {

/// How long a save waits for a workspace lock that the user's own command
/// holds (checkout, archive, problem), trying again meanwhile.
inline constexpr std::chrono::seconds kLockPatience{5};

/// Saves the problems in list order, each as `velmo problem` saves a parsed
/// problem, in one fresh context on the root; then makes the first problem
/// that was saved the active one and writes the context back. Every problem is
/// attempted: a refusal prints its message (an identifier or a file name that
/// would leave the problem's folder is refused first), another failure prints
/// "velmo: <text>" on standard error, and either way the next problem goes on.
/// An empty list prints "The contest is empty". Calls of all tasks run one
/// after another, so concurrent requests never meet at the workspace lock; a
/// lock held by another process is waited for up to kLockPatience.
///
/// A stop request ends the wait for a turn or for the lock; a problem not yet
/// begun then is not saved ("The server is stopping"). Returns one line for
/// each problem that was not saved, "<id>: <the printed message>", and one for
/// a failed write-back; empty when everything was saved. Printed messages show
/// the control characters of outside text escaped. Never throws.
std::vector<std::string> saveReceivedProblems(
    const std::filesystem::path& root, const std::vector<types::ParsedProblem>& problems,
    std::stop_token stop = {}, import::FeatureTable features = import::featureRegistry());

}  // namespace velmo::server
