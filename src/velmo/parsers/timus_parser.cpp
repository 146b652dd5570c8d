/*
 * Reads samples from one table of a Timus page and derives both name and identifier from the
 * problem title. The samples decide success; a missing title merely leads to placeholder texts.
 */
#include "velmo/parsers/timus_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"

namespace velmo::parsers {

types::HtmlParser timusParser() { return {"timus", isTimusUrl, parseTimusProblem}; }

bool isTimusUrl(std::string_view url) { return hostIsOneOf(url, {"acm.timus.ru"}); }

Result<types::ParsedProblem> parseTimusProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  const TagSpan tableOn = fromFirst(tags, matching("<table class=sample>"));
  // Without a table the length is 0, so the span searched below is empty and the parse ends in the
  // error.
  const std::size_t tableEnd = tableOn.empty() ? 0 : findTag(tableOn, matching("</table>"));
  std::vector<types::TestCase> tests =
      pairSamples(samplesAfter(tableOn.first(tableEnd), matching("<pre>")));
  if (tests.empty()) return unexpected(std::string("Couldn't parse problem"));

  const std::optional<std::string> title =
      textAfter(tags, findTag(tags, matching("<h2 class=problem_title>")));
  std::string name = title.value_or("Unknown");
  // "1000. Sum" gives "timus1000", while the name keeps the whole title. Without a "." find
  // returns npos and substr takes the entire title.
  std::string id = "timus" + (title ? title->substr(0, title->find('.')) : std::string("Unknown"));
  return standardStreamProblem(std::move(name), std::move(id), std::move(tests));
}

}  // namespace velmo::parsers
