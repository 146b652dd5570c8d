/*
 * Searches tag lists, cleans and pairs sample texts, and wraps a page parser into one that
 * downloads first. Positions follow one convention: tags.size() means "not found", and it can be
 * passed on as a start or a position without a check, so callers chain searches and test once at
 * the end. Spans and attribute values are views into the caller's tags, while texts are returned
 * as copies.
 */
#include "velmo/parsers/parsing_helpers.h"

#include <algorithm>
#include <utility>

#include "velmo/types/unicode.h"
#include "velmo/util/escaped_text.h"
#include "velmo/util/uri.h"

namespace velmo::parsers {
using html::Tag;
using html::TagKind;

TagTest matching(std::string_view pattern) { return {html::TagPattern(pattern), false}; }
TagTest matchingExactly(std::string_view pattern) { return {html::TagPattern(pattern), true}; }

// `from` may equal or exceed the size: the loop then does not run and the answer is still
// tags.size(). Callers rely on this when they pass a found position plus one.
std::size_t findTag(TagSpan tags, const TagTest& test, std::size_t from) {
  for (std::size_t i = from; i < tags.size(); ++i) {
    if (test(tags[i])) return i;
  }
  return tags.size();
}

TagSpan fromFirst(TagSpan tags, const TagTest& test) { return tags.subspan(findTag(tags, test)); }

std::optional<std::string> textAfter(TagSpan tags, std::size_t pos) {
  // Covers a position that was not found as well as the last tag: with 5 tags, pos 5 and pos 4
  // both end here before anything is read.
  if (pos + 1 >= tags.size() || !tags[pos + 1].isText()) return std::nullopt;
  return std::string(tags[pos + 1].text());
}

std::optional<std::string_view> attributeValue(const Tag& tag, std::string_view name) {
  for (const html::Attribute& attribute : tag.attributes()) {
    // A view, not a copy: callers should not hold it longer than the tags.
    if (attribute.name == name) return attribute.value;
  }
  return std::nullopt;
}

std::string joinTexts(TagSpan tags) {
  std::string text;
  for (const Tag& tag : tags) {
    if (tag.isText()) text += tag.text();
  }
  return text;
}

bool isBrTag(const Tag& tag) {
  return (tag.kind() == TagKind::Open || tag.kind() == TagKind::Close) && tag.name() == "br";
}

std::string normalizeText(std::string_view text) {
  const std::string trimmed = types::trimWhiteSpace(text);
  std::string out;
  out.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    // Only a CR directly before an LF is dropped. A lone CR stays, and CR CR LF becomes CR LF
    // because the output is not scanned again.
    if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') continue;
    out += trimmed[i];
  }
  return out;
}

std::vector<std::string> samplesAfter(TagSpan tags, const TagTest& blockStart) {
  std::vector<std::string> samples;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!blockStart(tags[i])) continue;
    // A block not directly followed by a text adds no entry, so places in the result count just
    // the blocks that have one.
    if (std::optional<std::string> text = textAfter(tags, i))
      samples.push_back(normalizeText(*text));
  }
  return samples;
}

std::vector<types::TestCase> pairSamples(const std::vector<std::string>& samples) {
  std::vector<types::TestCase> tests;
  // Comparing i + 1 avoids size() - 1, which would wrap around for an empty list. Five samples
  // give pairs (0, 1) and (2, 3).
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    tests.push_back({samples[i], samples[i + 1]});
  }
  return tests;
}

bool hostIsOneOf(std::string_view url, std::initializer_list<std::string_view> hosts) {
  std::optional<util::Uri> uri = util::parseAbsoluteUri(url);
  if (!uri || !uri->host) return false;
  return std::find(hosts.begin(), hosts.end(), *uri->host) != hosts.end();
}

types::ParsedProblem standardStreamProblem(std::string name, std::string id,
                                           std::vector<types::TestCase> tests) {
  return {{std::move(name), std::move(id), types::Stream{types::StdIn{}, types::StdOut{}}},
          std::move(tests)};
}

std::string firstCharacter(std::string_view text) {
  if (text.empty()) return {};
  // The length is in bytes: for "Жук" it is 2, and cutting at 1 would split the letter.
  return std::string(text.substr(0, types::decodeUtf8At(text, 0).length));
}

types::ProblemParser htmlParserToProblemParser(types::HtmlParser parser, PageDownload download) {
  // The lambda owns its copies of both functions, so the returned parser outlives this call's
  // arguments.
  return {parser.htmlUrlMatches,
          [parse = parser.parseFromHtml,
           download = std::move(download)](std::string_view url) -> Result<types::ParsedProblem> {
            // The messages may quote what a server or a page sent: they reach
            // the terminal with their control characters escaped.
            Result<std::string> page = download(url);
            if (!page) return unexpected(util::escapeControlCharacters(page.error()));
            // The page text is local to this call, so a parser's result must own its strings.
            Result<types::ParsedProblem> parsed = parse(*page);
            if (!parsed) return unexpected(util::escapeControlCharacters(parsed.error()));
            return parsed;
          }};
}

}  // namespace velmo::parsers
