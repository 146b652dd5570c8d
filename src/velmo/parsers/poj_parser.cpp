/*
 * Reads a POJ page in one pass of tokenizing and several searches over the same tag list. The
 * samples come first, so a page without a pair is refused before its name or title is looked up.
 */
#include "velmo/parsers/poj_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"

namespace velmo::parsers {

types::HtmlParser pojParser() { return {"poj", isPojUrl, parsePojProblem}; }

bool isPojUrl(std::string_view url) { return hostIsOneOf(url, {"poj.org", "www.poj.org"}); }

Result<types::ParsedProblem> parsePojProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  std::vector<types::TestCase> tests = pairSamples(samplesAfter(tags, matching("<pre class=sio>")));
  if (tests.empty()) return unexpected(std::string("Couldn't parse problem"));

  std::string name =
      textAfter(tags, findTag(tags, matching("<div class=ptt>"))).value_or("Unknown");
  std::string id = "pojUnknown";
  if (std::optional<std::string> title = textAfter(tags, findTag(tags, matching("<title>")))) {
    // The title "1000 -- Sum" gives "poj1000". A title that begins with anything but a digit gives
    // plain "poj", because "pojUnknown" stays only when no title text was found.
    std::size_t digits = 0;
    while (digits < title->size() && (*title)[digits] >= '0' && (*title)[digits] <= '9') ++digits;
    id = "poj" + title->substr(0, digits);
  }
  return standardStreamProblem(std::move(name), std::move(id), std::move(tests));
}

}  // namespace velmo::parsers
