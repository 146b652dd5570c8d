#include "velmo/import/parser_registry.h"

namespace velmo::import {

// No judge is built yet: every table is empty, so every URL is unknown.
HtmlParserTable htmlParsers() { return {}; }
ProblemParserTable problemParsers() { return {}; }
ContestParserTable contestParsers() { return {}; }

std::optional<types::ProblemParser> findProblemParser(std::string_view url,
                                                      ProblemParserTable table) {
  for (const types::ProblemParser& parser : table) {
    if (parser.problemUrlMatches(url)) return parser;
  }
  return std::nullopt;
}

std::optional<types::HtmlParser> findHtmlParserForUrl(std::string_view url,
                                                      HtmlParserTable table) {
  for (const types::HtmlParser& parser : table) {
    if (parser.htmlUrlMatches(url)) return parser;
  }
  return std::nullopt;
}

std::optional<types::HtmlParser> findHtmlParserByName(std::string_view name,
                                                      HtmlParserTable table) {
  for (const types::HtmlParser& parser : table) {
    if (parser.chelperId == name) return parser;
  }
  return std::nullopt;
}

std::optional<types::ContestParser> findContestParser(std::string_view url,
                                                      ContestParserTable table) {
  for (const types::ContestParser& parser : table) {
    if (parser.contestUrlMatches(url)) return parser;
  }
  return std::nullopt;
}

}  // namespace velmo::import
