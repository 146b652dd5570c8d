/*
 * Walks a contest page's tags to find its problems. For Codeforces and CodeChef the result is a
 * list of problem URLs built from links on the page; for RCC the page already holds the problems,
 * so they come back parsed. Each walk tokenizes the page once and then works on spans that view
 * that tag list, which therefore has to stay alive until the walk ends. The URL tests are those of
 * the single-problem parsers, so a URL alone does not tell a contest page from a problem page.
 */
#include "velmo/parsers/contest_pages.h"

#include <utility>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/codechef_parser.h"
#include "velmo/parsers/codeforces_parser.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/parsers/rcc_parser.h"

namespace velmo::parsers {
namespace {

constexpr std::string_view kContestError = "Couldn't parse contest";

// The site root and the link's first "href" (the bare root without one),
// joined as they are.
std::string linkUrl(std::string_view scheme, std::string_view host, const html::Tag& link) {
  std::string url(scheme);
  url += "://";
  url += host;
  url += attributeValue(link, "href").value_or("");
  return url;
}

}  // namespace

bool isCodeforcesContestUrl(std::string_view url) { return isCodeforcesUrl(url); }

Result<std::vector<std::string>> codeforcesProblemUrls(std::string_view page,
                                                       std::string_view scheme) {
  const html::Tags tags = html::tokenize(page);
  const TagSpan tableOn = fromFirst(tags, matching("<table class=problems>"));
  if (tableOn.empty()) return unexpected(std::string(kContestError));
  // Starts at 1 because tag 0 is the table's own open tag. Without a close tag findTag returns the
  // size, and the region is the rest of the page.
  const TagSpan region = tableOn.first(findTag(tableOn, matchingExactly("</table>"), 1));

  const TagTest row = matchingExactly("<tr>");
  const TagTest indexCell = matching("<td class=id>");
  const TagTest link = matchingExactly("<a>");
  std::vector<std::string> urls;
  for (TagSpan cells : sectionsStartingAt(region, row)) {
    // In a row without an index cell the inner search returns cells.size(), so the outer one
    // starts at the end and finds nothing: a header row gives no URL.
    const std::size_t anchor = findTag(cells, link, findTag(cells, indexCell));
    if (anchor < cells.size()) urls.push_back(linkUrl(scheme, "codeforces.com", cells[anchor]));
  }
  return urls;
}

bool isCodeChefContestUrl(std::string_view url) { return isCodeChefUrl(url); }

Result<std::vector<std::string>> codeChefProblemUrls(std::string_view page,
                                                     std::string_view scheme) {
  const html::Tags tags = html::tokenize(page);
  const TagTest block = matching("<div class=problemname>");
  const TagTest link = matching("<a>");
  std::vector<std::string> urls;
  // The first link after each block: blocks come in order, so the search
  // only ever moves forward.
  std::size_t anchor = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!block(tags[i])) continue;
    // A link still ahead of this block is kept. With blocks at 3 and 5 and the next link at 9,
    // both blocks give link 9. Once no link is left, anchor stays at tags.size() and no further
    // search runs.
    if (anchor <= i) anchor = findTag(tags, link, i + 1);
    if (anchor < tags.size()) urls.push_back(linkUrl(scheme, "codechef.com", tags[anchor]));
  }
  if (urls.empty()) return unexpected(std::string(kContestError));
  return urls;
}

bool isRccContestUrl(std::string_view url) { return isRccUrl(url); }

Result<std::vector<types::ParsedProblem>> rccContestProblems(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  const TagTest section = matching("<div class=hTask>");
  std::vector<types::ParsedProblem> problems;
  for (TagSpan part : sectionsStartingAt(tags, section)) {
    Result<types::ParsedProblem> problem = parseRccProblemTags(part);
    // A section that fails to parse is skipped, so it does not cost the caller the others.
    if (problem) problems.push_back(std::move(problem).value());
  }
  if (problems.empty()) return unexpected(std::string("Couldn't find RCC problems at this URL"));
  return problems;
}

}  // namespace velmo::parsers
