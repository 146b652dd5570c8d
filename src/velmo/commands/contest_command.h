// The `contest` command: imports every problem of a judge's contest.
#pragma once

#include <string>

#include "velmo/import/parser_registry.h"

namespace velmo::config {
class Context;
}

namespace velmo::commands {

/// Runs the first contest parser that accepts the URL, or stops with "<url>
/// is not recognized as a supported contest URL" without any download.
void parseContest(config::Context& context, const std::string& url,
                  import::ContestParserTable parsers = import::contestParsers());

}  // namespace velmo::commands
