#include "velmo/parsers/codeforces_parser.h"

#include <utility>
#include <vector>

#include "velmo/config/problem_identifier.h"
#include "velmo/html/tokenizer.h"
#include "velmo/parsers/parsing_helpers.h"
#include "velmo/types/unicode.h"

namespace velmo::parsers {
namespace {

using html::Tag;

constexpr std::string_view kError = "Couldn't parse problem statement";

// The texts between the first close div after the division's open tag and
// the next close div: where the page names the input or output.
std::string fileText(TagSpan statement, std::string_view divisionPattern) {
  const TagTest closeDiv = matching("</div>");
  std::size_t pos = findTag(statement, matching(divisionPattern));
  if (pos == statement.size()) return {};
  pos = findTag(statement, closeDiv, pos);
  if (pos == statement.size()) return {};
  const std::size_t end = findTag(statement, closeDiv, pos + 1);
  return joinTexts(statement.subspan(pos + 1, end - pos - 1));
}

// The text of the "<pre>" block that starts at `start`. Today's pages put
// every line of a sample in a division of its own ("test-example-line"); each
// such line ends with a line feed here, where joining the texts alone would
// run the lines together.
std::string preBlockText(TagSpan statement, std::size_t start) {
  const std::size_t end = findTag(statement, matchingExactly("</pre>"), start + 1);
  const TagTest lineStart = matching("<div class=test-example-line>");
  std::string text;
  struct OpenLine {
    std::size_t textStart;
    int divDepth;
  };
  std::vector<OpenLine> lines;
  int divDepth = 0;
  replaceBrTags(statement.subspan(start, end - start), [&](const Tag& tag) {
    if (tag.isText()) {
      text += tag.text();
    } else if (tag.kind() == html::TagKind::Open && tag.name() == "div") {
      ++divDepth;
      if (lineStart(tag)) lines.push_back({text.size(), divDepth});
    } else if (tag.kind() == html::TagKind::Close && tag.name() == "div" && divDepth > 0) {
      if (!lines.empty() && lines.back().divDepth == divDepth) {
        if (text.size() == lines.back().textStart || text.back() != '\n') text += '\n';
        lines.pop_back();
      }
      --divDepth;
    }
  });
  return text;
}

// For every division that passes the test, the text of the first "<pre>"
// block at or after it (the same block may serve several divisions).
std::vector<std::string> sampleBlocks(TagSpan statement, std::string_view pattern) {
  const TagTest start = matching(pattern);
  const TagTest pre = matchingExactly("<pre>");
  std::vector<std::string> blocks;
  std::size_t nextPre = 0;
  bool searched = false;
  std::string nextPreText;
  bool haveText = false;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (!start(statement[i])) continue;
    if (!searched || nextPre < i) {
      nextPre = findTag(statement, pre, i);
      searched = true;
      haveText = false;
    }
    if (nextPre == statement.size()) {
      blocks.emplace_back();
      continue;
    }
    if (!haveText) {
      nextPreText = preBlockText(statement, nextPre);
      haveText = true;
    }
    blocks.push_back(nextPreText);
  }
  return blocks;
}

// The standard stream when the page names it (in any letter case), else the
// file it names; a file name from the page becomes a path in the problem's
// folder, so only a plain name that is none of the problem's own files is taken.
template <typename Kind, typename Standard, typename File>
std::optional<Kind> streamKind(std::string text, std::string_view english, std::string_view russian,
                               std::string_view problemId) {
  const std::string lower = types::toLowerSimple(text);
  if (lower == english || lower == russian) return Kind(Standard{});
  if (config::isFileNameFromPage(text, problemId)) return Kind(File{std::move(text)});
  return std::nullopt;
}

std::optional<std::string> contestNumber(TagSpan page) {
  const TagSpan sidebar = fromFirst(page, matchingExactly("<div id=sidebar>"));
  const TagSpan tableOn = fromFirst(sidebar, matching("<table class=rtable>"));
  const std::size_t tableEnd =
      tableOn.empty() ? 0 : findTag(tableOn, matchingExactly("</table>"), 1);
  const TagTest link = matchingExactly("<a>");
  std::optional<std::string> number;
  int found = 0;
  for (const Tag& tag : tableOn.first(tableEnd)) {
    if (!link(tag)) continue;
    if (std::optional<std::string> digits =
            parseContestLink(attributeValue(tag, "href").value_or(""))) {
      number = std::move(digits);
      ++found;
    }
  }
  if (found != 1) return std::nullopt;
  return number;
}

}  // namespace

types::HtmlParser codeforcesParser() {
  return {"codeforces", isCodeforcesUrl, parseCodeforcesProblem};
}

bool isCodeforcesUrl(std::string_view url) {
  return hostIsOneOf(
      url, {"codeforces.com", "www.codeforces.com", "codeforces.ru", "www.codeforces.ru"});
}

std::optional<std::string> parseContestLink(std::string_view link) {
  constexpr std::string_view kPrefix = "/contest/";
  if (!link.starts_with(kPrefix) || link.size() == kPrefix.size()) return std::nullopt;
  const std::string_view digits = link.substr(kPrefix.size());
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::string(digits);
}

Result<types::ParsedProblem> parseCodeforcesProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  const TagSpan statement = fromFirst(tags, matching("<div class=problem-statement>"));
  const std::size_t title = findTag(statement, matching("<div class=title>"));
  std::optional<std::string> name = textAfter(statement, title);
  if (!name) return unexpected(std::string(kError));

  const std::optional<std::string> contest = contestNumber(tags);
  const std::string letter = firstCharacter(*name);
  std::string id = contest ? "cf" + *contest + letter : "cfproblem" + letter;

  std::optional<types::InputSource> input =
      streamKind<types::InputSource, types::StdIn, types::FileInput>(
          fileText(statement, "<div class=input-file"), "standard input", "стандартный ввод", id);
  std::optional<types::OutputTarget> output =
      streamKind<types::OutputTarget, types::StdOut, types::FileOutput>(
          fileText(statement, "<div class=output-file"), "standard output", "стандартный вывод",
          id);
  if (!input || !output) return unexpected(std::string(kError));
  types::Stream stream{std::move(*input), std::move(*output)};

  const std::vector<std::string> inputs = sampleBlocks(statement, "<div class=input>");
  const std::vector<std::string> outputs = sampleBlocks(statement, "<div class=output>");
  std::vector<types::TestCase> tests;
  for (std::size_t i = 0; i < inputs.size() && i < outputs.size(); ++i) {
    tests.push_back({inputs[i], outputs[i]});
  }
  return types::ParsedProblem{{std::move(*name), std::move(id), std::move(stream)},
                              std::move(tests)};
}

}  // namespace velmo::parsers
