// The contest parsers of Codeforces, CodeChef and RCC: each downloads the
// contest page and imports the contest's problems into the workspace.
#pragma once

#include <vector>

#include "velmo/import/feature_registry.h"
#include "velmo/import/parser_registry.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/operations.h"

namespace velmo::import {

/// The three contest parsers in lookup order, downloading with `download`.
/// A download error stops the command with its text unchanged, a page without
/// the contest's structure with the walk's error. Codeforces and CodeChef
/// hand the problem links (on the contest URL's scheme, http or else https) to
/// parseProblems with `problems`, in groups of 3 and 1; RCC saves the
/// problems of its one page from the last to the first and stops at the first
/// failed save. Saves run the features of `features`.
std::vector<types::ContestParser> makeContestParsers(const parsers::PageDownload& download,
                                                     ProblemParserTable problems,
                                                     FeatureTable features);

}  // namespace velmo::import
