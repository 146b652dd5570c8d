/*
 * Collects the samples of a Yandex contest page table by table, then takes name and identifier
 * from the problem tab that is marked active. Both steps search the same tag list, and the tab is
 * consulted only once at least one sample pair exists.
 */
#include "velmo/parsers/yandex_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/unicode.h"

namespace velmo::parsers {
namespace {

// Each sample table starts a group that runs to the next one (the last to the
// end of the page); pairs never span two groups.
std::vector<types::TestCase> sampleTests(TagSpan tags) {
  const TagTest table = matching("<table class=sample-tests>");
  const TagTest pre = matching("<pre>");
  std::vector<types::TestCase> tests;
  for (TagSpan group : sectionsStartingAt(tags, table)) {
    // Pairing inside each group keeps an unpaired block in one table from shifting inputs and
    // outputs in the tables after it.
    for (types::TestCase& test : pairSamples(samplesAfter(group, pre)))
      tests.push_back(std::move(test));
  }
  return tests;
}

// Three chained searches: the list of problem tabs, the active tab from there on, then the span
// from that tab on. Passing pos along keeps an earlier tab or span on the page from matching.
std::optional<std::string> activeTabName(TagSpan tags) {
  std::size_t pos = findTag(tags, matching("<ul class='tabs-menu_role_problems'>"));
  pos = findTag(tags, matching("<li class='tabs-menu__tab_active_yes'>"), pos);
  const std::optional<std::string> text = textAfter(tags, findTag(tags, matching("<span>"), pos));
  if (!text) return std::nullopt;
  // The identifier uses the first character of this text, so white space left in front would end
  // up there instead of the "A" of "A. Sum".
  return types::trimWhiteSpace(*text);
}

}  // namespace

types::HtmlParser yandexParser() { return {"yandex", isYandexUrl, parseYandexProblem}; }

bool isYandexUrl(std::string_view url) {
  return hostIsOneOf(url, {"contest.yandex.ru", "contest.yandex.com", "official.contest.yandex.ru",
                           "official.contest.yandex.com"});
}

Result<types::ParsedProblem> parseYandexProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  std::vector<types::TestCase> tests = sampleTests(tags);
  if (tests.empty()) return unexpected(std::string("Couldn't parse problem"));
  const std::optional<std::string> name = activeTabName(tags);
  if (!name) return standardStreamProblem("Unknown", "yandexUnknown", std::move(tests));
  return standardStreamProblem(*name, "yandex" + firstCharacter(*name), std::move(tests));
}

}  // namespace velmo::parsers
