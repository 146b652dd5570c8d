// Timus problem pages.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "timus": isTimusUrl and parseTimusProblem.
types::HtmlParser timusParser();

/// Any absolute URI on acm.timus.ru.
bool isTimusUrl(std::string_view url);

/// Name = the problem title ("Unknown" without one), identifier "timus" and
/// the title up to its first "." ("timusUnknown"), the "<pre>" blocks of the
/// first sample table two by two; "Couldn't parse problem" without a pair.
Result<types::ParsedProblem> parseTimusProblem(std::string_view page);

}  // namespace velmo::parsers
