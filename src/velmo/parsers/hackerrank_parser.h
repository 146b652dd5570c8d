// HackerRank problem pages.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "hackerrank": isHackerRankUrl and parseHackerRankProblem.
types::HtmlParser hackerRankParser();

/// Any absolute URI on hackerrank.com or www.hackerrank.com.
bool isHackerRankUrl(std::string_view url);

/// Name from the title (up to "|"), the og:title meta tag or the challenge
/// heading, else "Unknown"; identifier "hr" and the name's letters, marks and
/// digits; the sample sections two by two (an odd first one dropped).
/// "Couldn't parse problem" without a pair.
Result<types::ParsedProblem> parseHackerRankProblem(std::string_view page);

}  // namespace velmo::parsers
