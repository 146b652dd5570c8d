// GCJ contest pages: the problem whose tab is open.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "gcj": isGcjUrl and parseGcjProblem.
types::HtmlParser gcjParser();

/// An absolute URI on code.google.com whose path begins with "/codejam/contest".
bool isGcjUrl(std::string_view url);

/// Name = the open tab's title ("Unknown" without one), identifier
/// "gcj<name>", standard streams, one test from the first two sample blocks of
/// the visible problem page; "Couldn't parse problem" with fewer.
Result<types::ParsedProblem> parseGcjProblem(std::string_view page);

}  // namespace velmo::parsers
