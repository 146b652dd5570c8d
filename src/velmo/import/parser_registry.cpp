/*
 * Builds the judges' parser tables on first use and answers look-ups by walking a table from front
 * to back. Problem parsers are page parsers joined to a downloader, and contest parsers are built
 * from that same downloader, the problem table and the feature registry. Callers get spans over
 * function-local statics, while a look-up hands back its match as a copy.
 */
#include "velmo/import/parser_registry.h"

#include <vector>

#include "velmo/import/contest_import.h"
#include "velmo/import/feature_registry.h"
#include "velmo/import/page_download.h"
#include "velmo/parsers/codechef_parser.h"
#include "velmo/parsers/codeforces_parser.h"
#include "velmo/parsers/gcj_parser.h"
#include "velmo/parsers/hackerrank_parser.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/parsers/poj_parser.h"
#include "velmo/parsers/rcc_parser.h"
#include "velmo/parsers/timus_parser.h"
#include "velmo/parsers/yandex_parser.h"

namespace velmo::import {

HtmlParserTable htmlParsers() {
  static const std::vector<types::HtmlParser> table = {
      parsers::codeforcesParser(), parsers::codeChefParser(), parsers::timusParser(),
      parsers::gcjParser(),        parsers::pojParser(),      parsers::rccParser(),
      parsers::hackerRankParser(), parsers::yandexParser(),
  };
  return table;
}

std::vector<types::ProblemParser> makeProblemParsers(const parsers::PageDownload& download) {
  std::vector<types::ProblemParser> fetching;
  // The braced list dies with the loop, so what is pushed must not refer back to `parser`.
  for (const types::HtmlParser& parser :
       {parsers::codeforcesParser(), parsers::codeChefParser(), parsers::timusParser(),
        parsers::pojParser(), parsers::rccParser()}) {
    fetching.push_back(parsers::htmlParserToProblemParser(parser, download));
  }
  return fetching;
}

namespace {

// downloadPage is overloaded; this gives the one-argument form a name that can be passed as a
// value.
Result<std::string> downloadWithDefaults(std::string_view url) { return downloadPage(url); }

}  // namespace

ProblemParserTable problemParsers() {
  static const std::vector<types::ProblemParser> table = makeProblemParsers(downloadWithDefaults);
  return table;
}

ContestParserTable contestParsers() {
  // Calling problemParsers() here completes that table first, so it is also destroyed after this
  // one.
  static const std::vector<types::ContestParser> table =
      makeContestParsers(downloadWithDefaults, problemParsers(), featureRegistry());
  return table;
}

std::optional<types::ProblemParser> findProblemParser(std::string_view url,
                                                      ProblemParserTable table) {
  for (const types::ProblemParser& parser : table) {
    if (parser.problemUrlMatches(url)) return parser;
  }
  return std::nullopt;
}

// This table also holds GCJ, HackerRank and Yandex, which makeProblemParsers leaves out, so a
// match here does not imply one in findProblemParser.
std::optional<types::HtmlParser> findHtmlParserForUrl(std::string_view url, HtmlParserTable table) {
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
  // An empty table ends here too: no match is an ordinary result, not an error.
  return std::nullopt;
}

}  // namespace velmo::import
