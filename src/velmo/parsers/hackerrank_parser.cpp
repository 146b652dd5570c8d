/*
 * Builds a problem from the sample sections of a challenge page and a name taken from the first
 * source that has one. Input and output sections are collected into a single list in page order,
 * and their places in it alone decide which texts form a test. The identifier is derived from the
 * cleaned name, with ICU's character categories deciding what is kept.
 */
#include "velmo/parsers/hackerrank_parser.h"

#include <unicode/uchar.h>

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/unicode.h"

namespace velmo::parsers {
namespace {

using html::Tag;

bool isWhiteSpaceOnly(std::string_view text) { return types::trimWhiteSpace(text).empty(); }

// Every non-blank text of the section's "<pre>" element, each with a line feed.
std::string sectionText(TagSpan section) {
  const std::size_t start = findTag(section, matchingExactly("<pre>"));
  // sectionTexts stores this empty text too, so the sections after it keep their places in the
  // pairs.
  if (start == section.size()) return {};
  const std::size_t end = findTag(section, matchingExactly("</pre>"), start + 1);
  std::string text;
  for (const Tag& tag : section.subspan(start + 1, end - start - 1)) {
    // Texts "1 2", a lone line feed and "3" give "1 2\n3\n": the blank one is dropped and each
    // other text ends its own line.
    if (tag.isText() && !isWhiteSpaceOnly(tag.text())) {
      text += tag.text();
      text += '\n';
    }
  }
  return text;
}

std::vector<std::string> sectionTexts(TagSpan tags) {
  const TagTest input = matching("<div class=challenge_sample_input_body>");
  const TagTest output = matching("<div class=challenge_sample_output_body>");
  // One test for both kinds cuts an input section where its output section begins, so neither
  // takes in the other's "<pre>".
  const auto isSampleStart = [&](const Tag& tag) { return input(tag) || output(tag); };
  std::vector<std::string> texts;
  for (TagSpan section : sectionsStartingAt(tags, isSampleStart))
    texts.push_back(sectionText(section));
  return texts;
}

std::string rawName(TagSpan tags) {
  if (std::optional<std::string> title =
          textAfter(tags, findTag(tags, matchingExactly("<title>")))) {
    return *title;
  }
  const std::size_t meta = findTag(tags, matchingExactly("<meta property=og:title"));
  // A meta tag without "content" gives an empty name; the heading is tried just when there is no
  // such tag.
  if (meta < tags.size()) return std::string(attributeValue(tags[meta], "content").value_or(""));
  return textAfter(tags, findTag(tags, matching("<h2 class=hr_tour-challenge-name>")))
      .value_or("Unknown");
}

// "hr" and the letters, marks and numbers of the name.
std::string identifierOf(std::string_view name) {
  // "Simple Array Sum" becomes "hrSimpleArraySum"; a name with no letter, mark or number leaves
  // "hr" alone.
  std::string id = "hr";
  for (std::size_t pos = 0; pos < name.size();) {
    const types::DecodedChar c = types::decodeUtf8At(name, pos);
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c.codePoint));
    if (c.valid && (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
      id += name.substr(pos, c.length);
    }
    // Steps over the whole character, since stopping inside a multi-byte one would decode its
    // remaining bytes as broken text.
    pos += c.length;
  }
  return id;
}

}  // namespace

types::HtmlParser hackerRankParser() {
  return {"hackerrank", isHackerRankUrl, parseHackerRankProblem};
}

bool isHackerRankUrl(std::string_view url) {
  return hostIsOneOf(url, {"hackerrank.com", "www.hackerrank.com"});
}

Result<types::ParsedProblem> parseHackerRankProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  std::vector<std::string> texts = sectionTexts(tags);
  // Of three texts the last two form the test. A single text leaves the list empty, which is why
  // the empty check comes after this step.
  if (texts.size() % 2 == 1) texts.erase(texts.begin());
  if (texts.empty()) return unexpected(std::string("Couldn't parse problem"));
  const std::string raw = rawName(tags);
  // Without a "|" find returns npos and substr keeps the whole title. "Two Sums | Practice" gives
  // "Two Sums".
  std::string name = types::trimWhiteSpace(std::string_view(raw).substr(0, raw.find('|')));
  std::string id = identifierOf(name);
  return standardStreamProblem(std::move(name), std::move(id), pairSamples(texts));
}

}  // namespace velmo::parsers
