// Importing several problems given by their URLs in one command: every page
// is fetched and parsed first, in concurrent groups, then the problems are
// saved one after another and the failures reported together.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/import/parser_registry.h"
#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::config {
class Context;
}

namespace velmo::import {

/// The parse of the first problem parser that accepts the URL, or "Couldn't
/// find problem parser for URL: <url>" without any download. Touches no
/// command context, so it may run in a task.
Result<types::ParsedProblem> fetchAndParseProblem(std::string_view url,
                                                  ProblemParserTable parsers = problemParsers());

/// Fetches and parses the URLs' pages groupSize at a time (the next group
/// starts when the whole group has ended), then, from the last URL to the
/// first, saves each parsed problem; a failed save leaves the configuration
/// state as it was before it. The first URL's problem is thus active last.
/// Every failure becomes a line "<url>: <error>", in saving order; with any,
/// the command stops with "Some problems failed to parse.\n" and each line
/// followed by "\n". Saved problems stay on disk whatever the outcome.
void parseProblems(config::Context& context, std::size_t groupSize,
                   const std::vector<std::string>& urls,
                   ProblemParserTable parsers = problemParsers(),
                   FeatureTable features = featureRegistry());

}  // namespace velmo::import
