// CodeChef problem pages.
#pragma once

#include <string_view>

#include "velmo/types/operations.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

/// "codechef": isCodeChefUrl and parseCodeChefProblem.
types::HtmlParser codeChefParser();

/// Any absolute URI on codechef.com or www.codechef.com.
bool isCodeChefUrl(std::string_view url);

/// Name = the problem code, identifier "chef<code>", standard streams; the
/// samples are the top-level texts of the statement's last "<pre>" block, two
/// by two. "Couldn't parse problem statement" without a block or a code.
Result<types::ParsedProblem> parseCodeChefProblem(std::string_view page);

}  // namespace velmo::parsers
