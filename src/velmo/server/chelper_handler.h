// The CHelper extension's requests: a page parser's name and a problem page,
// parsed and saved into the workspace. Nothing is ever answered.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string_view>

#include "velmo/import/parser_registry.h"

namespace velmo::server {

/// Interprets the bytes of one connection (readCHelperRequest), runs the
/// named parser and saves its problem (saveReceivedProblems). Prints one line
/// for a refused request: "'<name>' not supported" for an unknown parser,
/// "Error while parsing the problem: <error>" for a page the parser rejects;
/// outside text shows its control characters escaped.
void handleCHelperRequest(const std::filesystem::path& root, std::string_view bytes,
                          std::stop_token stop = {},
                          import::HtmlParserTable parsers = import::htmlParsers());

}  // namespace velmo::server
