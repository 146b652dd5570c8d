// Codeforces problem pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "codeforces": isCodeforcesUrl and parseCodeforcesProblem.
types::HtmlParser codeforcesParser();

/// Any absolute URI on codeforces.com or codeforces.ru, with or without "www.".
bool isCodeforcesUrl(std::string_view url);

/// Name from the statement's title, identifier "cf<contest><letter>" (or
/// "cfproblem<letter>" without exactly one contest link in the sidebar), the
/// input and output kinds, and the samples; "Couldn't parse problem statement"
/// without a title or for a file name that is not a plain name.
Result<types::ParsedProblem> parseCodeforcesProblem(std::string_view page);

/// The digits of exactly "/contest/<digits>", leading zeros kept.
std::optional<std::string> parseContestLink(std::string_view link);

}  // namespace velmo::parsers
