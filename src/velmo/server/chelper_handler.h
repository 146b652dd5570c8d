// The CHelper extension's requests: a page parser's name and a problem page,
// turned into the problem to save or the line that reports why there is none.
// Nothing is ever answered.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "velmo/import/parser_registry.h"
#include "velmo/types/operations.h"

namespace velmo::server {

/// A line to print instead of saving.
struct CHelperReport {
  std::string line;
};
/// The problem to save, nothing to do, or the line to print.
using CHelperOutcome = std::variant<types::ParsedProblem, std::monostate, CHelperReport>;

/// Interprets the bytes of one connection (readCHelperRequest) and runs the
/// named parser: the refusal of readCHelperRequest, "'<name>' not supported"
/// for an unknown parser, "Error while parsing the problem: <error>" for a
/// page the parser rejects; outside text shows its control characters escaped.
CHelperOutcome interpretCHelperRequest(std::string_view bytes,
                                       import::HtmlParserTable parsers = import::htmlParsers());

}  // namespace velmo::server
