// Contest pages of Codeforces, CodeChef and RCC: the pure walks that find a
// contest's problems. Downloading the pages and importing what they give is
// the contest command's part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// Any absolute URI on the Codeforces hosts (as isCodeforcesUrl).
bool isCodeforcesContestUrl(std::string_view url);

/// "<scheme>://codeforces.com" followed by the first link of each row of the
/// problems table that has an index cell, in row order (possibly none);
/// "Couldn't parse contest" without a problems table.
Result<std::vector<std::string>> codeforcesProblemUrls(std::string_view page,
                                                       std::string_view scheme = "https");

/// Any absolute URI on the CodeChef hosts (as isCodeChefUrl).
bool isCodeChefContestUrl(std::string_view url);

/// "<scheme>://codechef.com" followed by the first link after each
/// problem-name block, in page order; "Couldn't parse contest" when that gives
/// none.
Result<std::vector<std::string>> codeChefProblemUrls(std::string_view page,
                                                     std::string_view scheme = "https");

/// Any absolute URI on the RCC hosts (as isRccUrl).
bool isRccContestUrl(std::string_view url);

/// The problems of the page's "hTask" sections that have a sample pair, in
/// page order, each read as an RCC problem page; "Couldn't find RCC problems
/// at this URL" when there is none.
Result<std::vector<types::ParsedProblem>> rccContestProblems(std::string_view page);

}  // namespace velmo::parsers
