// RCC problem pages; the walk over the tags serves the sections of a contest
// page too.
#pragma once

#include <string_view>

#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "rcc": isRccUrl and parseRccProblem.
types::HtmlParser rccParser();

/// Any absolute URI on russiancodecup.ru or www.russiancodecup.ru.
bool isRccUrl(std::string_view url);

/// parseRccProblemTags of the page's tags.
Result<types::ParsedProblem> parseRccProblem(std::string_view page);

/// Name after the container division of the problem block ("Unknown" without
/// it), identifier "rcc" and the name's first letter ("rccUnknown" without
/// one), the "<pre class=colorBlue>" blocks two by two; "Couldn't parse
/// problem" without a pair.
Result<types::ParsedProblem> parseRccProblemTags(TagSpan tags);

}  // namespace velmo::parsers
