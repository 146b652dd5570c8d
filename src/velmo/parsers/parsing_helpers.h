// What the judges' page parsers share: walks over tag lists, the clean-up of
// sample texts, the URL test on a judge's host names, and the step from a
// page parser to a parser that downloads its page.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/html/tag.h"
#include "velmo/html/tag_pattern.h"
#include "velmo/types/operations.h"
#include "velmo/types/problem.h"
#include "velmo/types/result.h"

namespace velmo::parsers {

using html::TagSpan;

/// A tag pattern with the matcher a parser applies to it.
struct TagTest {
  html::TagPattern pattern;
  bool exact = false;

  bool operator()(const html::Tag& tag) const {
    return exact ? pattern.matchesExactly(tag) : pattern.matches(tag);
  }
};

/// The pattern under tagMatches (case ignored, values as words).
TagTest matching(std::string_view pattern);
/// The pattern under tagMatchesExactly.
TagTest matchingExactly(std::string_view pattern);

/// The position of the first tag at or after `from` that passes the test, or
/// tags.size() when none does.
std::size_t findTag(TagSpan tags, const TagTest& test, std::size_t from = 0);

/// The tags from the first that passes the test to the end (empty without one).
TagSpan fromFirst(TagSpan tags, const TagTest& test);

/// The tags cut where a tag passes the test: each section begins with such a
/// tag and runs up to the next one (the last to the end); the tags before the
/// first are dropped.
template <typename Test>
std::vector<TagSpan> sectionsStartingAt(TagSpan tags, const Test& isStart) {
  std::vector<TagSpan> sections;
  std::size_t start = 0;
  while (start < tags.size() && !isStart(tags[start])) ++start;
  while (start < tags.size()) {
    std::size_t end = start + 1;
    while (end < tags.size() && !isStart(tags[end])) ++end;
    sections.push_back(tags.subspan(start, end - start));
    start = end;
  }
  return sections;
}

/// The text of the item right after tags[pos], when pos is a position and
/// that item is a text.
std::optional<std::string> textAfter(TagSpan tags, std::size_t pos);

/// The value of the tag's first attribute of this name (exact), if any.
std::optional<std::string_view> attributeValue(const html::Tag& tag, std::string_view name);

/// The texts of all text items, joined in order.
std::string joinTexts(TagSpan tags);

/// Whether the tag is a line break: an open or close tag named exactly "br".
bool isBrTag(const html::Tag& tag);

/// Hands the tags to `visit` in order, each line-break tag as a text "\n"; an
/// open "br" directly followed by a close "br" gives one. Nothing is copied,
/// so a block as long as the page costs no second list.
template <typename Visit>
void replaceBrTags(TagSpan tags, Visit&& visit) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!isBrTag(tags[i])) {
      visit(tags[i]);
      continue;
    }
    if (tags[i].kind() == html::TagKind::Open && i + 1 < tags.size() &&
        tags[i + 1].kind() == html::TagKind::Close && isBrTag(tags[i + 1])) {
      ++i;
    }
    visit(html::Tag::textItem("\n"));
  }
}

/// Takes tags one at a time and hands them on to `visit` with every run of
/// adjacent texts joined into one text; finish() hands on the last run. A
/// joined text views the merger's own copy, valid during the call only.
/// Made by mergeTextTags.
template <typename Visit>
class TextTagMerger {
 public:
  explicit TextTagMerger(Visit visit) : visit_(std::move(visit)) {}

  void operator()(const html::Tag& tag) {
    if (tag.isText()) {
      run_ += tag.text();
      inRun_ = true;
      return;
    }
    finish();
    visit_(tag);
  }

  void finish() {
    if (!inRun_) return;
    inRun_ = false;
    visit_(html::Tag::textItem(run_));
    run_.clear();
  }

 private:
  Visit visit_;
  std::string run_;
  bool inRun_ = false;
};

/// The merger that joins adjacent texts on their way to `visit`.
template <typename Visit>
TextTagMerger<Visit> mergeTextTags(Visit visit) {
  return TextTagMerger<Visit>(std::move(visit));
}

/// White space (types::isWhiteSpace) trimmed at both ends, then every CR LF
/// turned into LF in one pass.
std::string normalizeText(std::string_view text);

/// For every tag that passes the test and is directly followed by a text, in
/// order: that text, normalized.
std::vector<std::string> samplesAfter(TagSpan tags, const TagTest& blockStart);

/// Samples taken two by two as input and expected output; an odd last one is
/// left out.
std::vector<types::TestCase> pairSamples(const std::vector<std::string>& samples);

/// Whether the URL is one absolute URI whose authority's host is one of the
/// names, compared exactly.
bool hostIsOneOf(std::string_view url, std::initializer_list<std::string_view> hosts);

/// A stream problem on the standard streams.
types::ParsedProblem standardStreamProblem(std::string name, std::string id,
                                           std::vector<types::TestCase> tests);

/// The first code point of a UTF-8 text as text ("" for an empty text).
std::string firstCharacter(std::string_view text);

/// The page's text, or a download error text.
using PageDownload = std::function<Result<std::string>(std::string_view url)>;

/// The parser that accepts exactly the page parser's URLs, downloads the page
/// and parses it; a download or parse error is its result with control
/// characters escaped (util::escapeControlCharacters).
types::ProblemParser htmlParserToProblemParser(types::HtmlParser parser, PageDownload download);

}  // namespace velmo::parsers
