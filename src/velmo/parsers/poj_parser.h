// POJ problem pages.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "poj": isPojUrl and parsePojProblem.
types::HtmlParser pojParser();

/// Any absolute URI on poj.org or www.poj.org.
bool isPojUrl(std::string_view url);

/// Name after "<div class=ptt>" ("Unknown" without it), identifier "poj" and
/// the digits that begin the title ("pojUnknown" without a title), the
/// "<pre class=sio>" blocks two by two; "Couldn't parse problem" without a pair.
Result<types::ParsedProblem> parsePojProblem(std::string_view page);

}  // namespace velmo::parsers
