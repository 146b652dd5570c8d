// The judges' parsers: page parsers found by URL or by their CHelper name,
// problem parsers (download and parse) and contest parsers found by URL.
// Every look-up takes the first entry of its table that matches; later
// entries are not asked.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/operations.h"

namespace velmo::import {

using HtmlParserTable = std::span<const types::HtmlParser>;
using ProblemParserTable = std::span<const types::ProblemParser>;
using ContestParserTable = std::span<const types::ContestParser>;

/// The program's tables, in lookup order; problem and contest parsers
/// download with downloadPage.
HtmlParserTable htmlParsers();
ProblemParserTable problemParsers();
ContestParserTable contestParsers();

/// The judges' problem parsers (Codeforces, CodeChef, Timus, POJ, RCC, in
/// that order), each downloading its pages with `download`.
std::vector<types::ProblemParser> makeProblemParsers(const parsers::PageDownload& download);

/// The first problem parser whose URL test accepts the URL as given.
std::optional<types::ProblemParser> findProblemParser(std::string_view url,
                                                      ProblemParserTable table = problemParsers());

/// The first page parser whose URL test accepts the URL as given.
std::optional<types::HtmlParser> findHtmlParserForUrl(std::string_view url,
                                                      HtmlParserTable table = htmlParsers());

/// The first page parser whose CHelper name equals the name exactly (case
/// kept, nothing trimmed).
std::optional<types::HtmlParser> findHtmlParserByName(std::string_view name,
                                                      HtmlParserTable table = htmlParsers());

/// The first contest parser whose URL test accepts the URL as given.
std::optional<types::ContestParser> findContestParser(std::string_view url,
                                                      ContestParserTable table = contestParsers());

}  // namespace velmo::import
