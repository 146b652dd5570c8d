/*
 * Reads one problem from a contest page that can hold several. The samples come from the content
 * page that is shown, the name from the open tab, and the two are looked up independently. Too few
 * samples fail the parse, while a missing title only changes the name.
 */
#include "velmo/parsers/gcj_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/util/uri.h"

namespace velmo::parsers {
namespace {

using html::Tag;

// Only the page shown is visible: its style says "block", written exactly so.
bool isVisiblePage(const Tag& tag) {
  if (tag.kind() != html::TagKind::Open || tag.name() != "div") return false;
  for (const html::Attribute& attribute : tag.attributes()) {
    // A substring test, so both "display:block" and "display: block;" pass and "display:none" does
    // not.
    if (attribute.name == "style" && attribute.value.find("block") != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> sampleTexts(TagSpan tags) {
  // Each search starts where the last one stopped. A miss leaves pos at tags.size(), which every
  // later step passes through, so the one check before the return covers them all.
  std::size_t pos = findTag(tags, matching("<div id=dsb-problem-pages"));
  const TagTest contentPage = matching("<div class=dsb-content-pages>");
  while (pos < tags.size() && !(isVisiblePage(tags[pos]) && contentPage(tags[pos]))) ++pos;
  pos = findTag(tags, matching("<div class=problem-io-wrapper>"), pos);
  if (pos == tags.size()) return {};
  // The span runs to the end of the page and can include blocks of later problems; parseGcjProblem
  // uses just the first two texts.
  return samplesAfter(tags.subspan(pos), matching("<pre class=io-content>"));
}

std::optional<std::string> title(TagSpan tags) {
  // Without an open tab the second search starts at the end, textAfter gets tags.size(), and the
  // result is empty.
  const std::size_t tab = findTag(tags, matching("<div class=dsb-problem-tab-open>"));
  return textAfter(tags, findTag(tags, matching("<div class=dynamic-link>"), tab));
}

}  // namespace

types::HtmlParser gcjParser() { return {"gcj", isGcjUrl, parseGcjProblem}; }

bool isGcjUrl(std::string_view url) {
  const std::optional<util::Uri> uri = util::parseAbsoluteUri(url);
  return uri && uri->host == "code.google.com" && uri->path.starts_with("/codejam/contest");
}

Result<types::ParsedProblem> parseGcjProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  const std::vector<std::string> samples = sampleTexts(tags);
  if (samples.size() < 2) return unexpected(std::string("Couldn't parse problem"));
  const std::string name = title(tags).value_or("Unknown");
  return standardStreamProblem(name, "gcj" + name, {{samples[0], samples[1]}});
}

}  // namespace velmo::parsers
