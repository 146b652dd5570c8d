#include "velmo/parsers/codechef_parser.h"

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/unicode.h"

namespace velmo::parsers {
namespace {

using html::Tag;
using html::TagKind;

constexpr std::string_view kError = "Couldn't parse problem statement";

// The statement: from the content division of the problem area up to the
// first close div after it.
TagSpan statementOf(TagSpan tags) {
  const TagTest complete = matchingExactly("<div id=problem-page-complete>");
  const TagTest plain = matchingExactly("<div id=problem-page>");
  std::size_t area = 0;
  while (area < tags.size() && !complete(tags[area]) && !plain(tags[area])) ++area;
  const std::size_t content = findTag(tags, matching("<div class=content>"), area);
  if (content == tags.size()) return {};
  const std::size_t end = findTag(tags, matchingExactly("</div>"), content + 1);
  return tags.subspan(content, end - content);
}

// The samples of a block: its texts outside every element, with line breaks
// as line feeds and adjacent texts joined, each trimmed, the blank ones left
// out. An open tag hides everything up to the first close tag of its name (to
// the end when there is none). One pass, with no copy of the block's tags.
std::vector<std::string> blockSamples(TagSpan block) {
  std::vector<std::string> samples;
  std::optional<std::string_view> hiddenUntil;
  auto merger = mergeTextTags([&](const Tag& tag) {
    if (hiddenUntil) {
      if (tag.kind() == TagKind::Close && tag.name() == *hiddenUntil) hiddenUntil.reset();
    } else if (tag.isText()) {
      std::string trimmed = types::trimWhiteSpace(tag.text());
      if (!trimmed.empty()) samples.push_back(std::move(trimmed));
    } else if (tag.kind() == TagKind::Open) {
      hiddenUntil = tag.name();
    }
  });
  replaceBrTags(block, merger);
  merger.finish();
  return samples;
}

}  // namespace

types::HtmlParser codeChefParser() { return {"codechef", isCodeChefUrl, parseCodeChefProblem}; }

bool isCodeChefUrl(std::string_view url) {
  return hostIsOneOf(url, {"codechef.com", "www.codechef.com"});
}

Result<types::ParsedProblem> parseCodeChefProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  const TagSpan statement = statementOf(tags);
  const TagTest pre = matchingExactly("<pre>");
  std::size_t lastBlock = statement.size();
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (pre(statement[i])) lastBlock = i;
  }
  if (lastBlock == statement.size()) return unexpected(std::string(kError));

  const std::size_t codeStart = findTag(tags, matchingExactly("<span id=problem-code>"));
  if (codeStart == tags.size()) return unexpected(std::string(kError));
  const std::size_t codeEnd = findTag(tags, matchingExactly("</span>"), codeStart + 1);
  std::string code =
      types::trimWhiteSpace(joinTexts(TagSpan(tags).subspan(codeStart, codeEnd - codeStart)));

  const std::size_t blockEnd = findTag(statement, matchingExactly("</pre>"), lastBlock + 1);
  const std::vector<std::string> samples =
      blockSamples(statement.subspan(lastBlock + 1, blockEnd - lastBlock - 1));
  std::string id = "chef" + code;
  return standardStreamProblem(std::move(code), std::move(id), pairSamples(samples));
}

}  // namespace velmo::parsers
