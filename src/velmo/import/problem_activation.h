// Making a new problem of the workspace, empty or from a judge's page: its
// folder appears whole (problem files, samples, test list) or not at all,
// and once it is there nothing removes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/types/problem.h"

namespace velmo::config {
class Context;
}

namespace velmo::import {

/// Under the workspace lock: removes the staging folders that killed runs
/// left; stops with "Problem directory already exists: <path>" when <root>/<id>
/// is a directory (links followed; anything else there is an IoError); fills a
/// staging folder with the samples as case<N>.in/.out (unchanged), problem.ini,
/// the state file and the test directory with its list, and renames it to
/// <root>/<id> without replacing (a name taken meanwhile is "already exists"
/// too). A failure up to there removes the staging folder alone. Then, with
/// the folder in place: makes the problem active (in memory), runs the scaffold
/// step with core.language and writes the state file (with the language) to
/// disk. A failure of these later steps leaves the folder as it is. Prints
/// nothing itself.
void createNewProblem(config::Context& context, const types::Problem& problem,
                      const std::vector<types::TestCase>& samples,
                      FeatureTable features = featureRegistry());

/// The most tests a problem from a page or a request may hold: each is two
/// files and two copies of them, written under the workspace lock.
inline constexpr std::size_t kMaxProblemTests = 1000;

/// Why a parsed problem cannot be saved, or nothing: a reserved identifier
/// (config::reservedProblemIdMessage), one that fails
/// config::isProblemIdFromPage ("Problem ID can't name a problem folder:
/// <quoted id>"), more than kMaxProblemTests tests ("Problem <id> has <n>
/// tests; at most 1000 are allowed"). Looks at nothing on disk.
std::optional<std::string> parsedProblemRefusal(const types::Problem& problem,
                                                const std::vector<types::TestCase>& tests);

/// Stops with the parsedProblemRefusal, if any, before anything is written;
/// makes the problem through createNewProblem and prints "Problem
/// successfully parsed into folder <id>" once it is complete.
void saveParsedProblem(config::Context& context, const types::Problem& problem,
                       const std::vector<types::TestCase>& tests,
                       FeatureTable features = featureRegistry());

}  // namespace velmo::import
