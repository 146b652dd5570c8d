/*
 * Tests the building blocks that the site parsers share: the filters over a stream of HTML items,
 * the clean-up and pairing of samples, and the step that turns a page parser into one that
 * downloads. The filters push their items into a callable, so the tests pass a collector that
 * prints what arrives, and one filter can feed another. The download is replaced by a function
 * that records its URLs and answers from the URL itself.
 */
#include "velmo/parsers/parsing_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "html/tag_printer.h"
#include "velmo/html/tokenizer.h"

namespace velmo::parsers {
namespace {

using html::Tag;

// The items a helper hands on, described as they come.
struct Described {
  std::string text;
  void operator()(const Tag& tag) { text += html::describe(tag); }
};

TEST(ParsingHelpersTest, ReplaceBrTags) {
  struct Case {
    std::string_view page;
    std::string expected;
  };
  // A closing br right after an opening one belongs to it and adds no second break, but on its own
  // it makes one: closing then opening gives two. The upper-case BR passes through unchanged.
  const Case cases[] = {
      {"", ""},
      {"<br></br>x", "\"\n\"\n\"x\"\n"},
      {"<br/>x", "\"\n\"\n\"x\"\n"},
      {"</br><br>", "\"\n\"\n\"\n\"\n"},
      {"<br><br></br>", "\"\n\"\n\"\n\"\n"},
      {"<br class=x>", "\"\n\"\n"},
      {"<BR>a<!--br-->", "<BR>\n\"a\"\n<!--br-->\n"},
  };
  for (const Case& c : cases) {
    Described out;
    replaceBrTags(html::tokenize(c.page), out);
    EXPECT_EQ(out.text, c.expected) << c.page;
  }
}

TEST(ParsingHelpersTest, MergeTextTags) {
  struct Case {
    std::vector<Tag> tags;
    std::string expected;
  };
  // Joining a, an empty text and b gives one text "ab". A run made up of empty texts still comes
  // out as one empty text, and a comment separates two runs.
  const Case cases[] = {
      {{}, ""},
      {{Tag::open("a"), Tag::close("a")}, "<a>\n</a>\n"},
      {{Tag::textItem("a"), Tag::textItem(""), Tag::textItem("b"), Tag::open("p"),
        Tag::textItem("c")},
       "\"ab\"\n<p>\n\"c\"\n"},
      {{Tag::textItem(""), Tag::comment("x"), Tag::textItem("")}, "\"\"\n<!--x-->\n\"\"\n"},
  };
  for (const Case& c : cases) {
    Described out;
    // std::ref makes the items land in this out, which is read below, whatever the merger does
    // with the callable it is given.
    auto merger = mergeTextTags(std::ref(out));
    for (const Tag& tag : c.tags) merger(tag);
    // Marks the end of the input, so that a run of texts at the very end, such as the c above, can
    // be handed on.
    merger.finish();
    EXPECT_EQ(out.text, c.expected);
  }
  // Line breaks become texts that join the texts around them.
  Described out;
  auto merger = mergeTextTags(std::ref(out));
  replaceBrTags(html::tokenize("1<br/>2<br>3<b>4</b>"), merger);
  merger.finish();
  EXPECT_EQ(out.text, "\"1\n2\n3\"\n<b>\n\"4\"\n</b>\n");
}

TEST(ParsingHelpersTest, NormalizeText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A carriage return goes only as part of a CR LF pair, and the result is not scanned again:
  // "a\r\r\nb" keeps one. The no-break and ideographic spaces are trimmed at the ends, the line
  // separator U+2028 is not.
  const Case cases[] = {
      {"", ""},
      {"  a\r\nb\r\n", "a\nb"},
      {"\r\n\r\n", ""},
      {"a\rb", "a\rb"},
      {"a\r\r\nb", "a\r\nb"},
      {"\u00a0\u3000x", "x"},
      {"x\u2028", "x\u2028"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeText(c.text), c.expected) << c.text;
}

TEST(ParsingHelpersTest, SamplesAfterTakeOnlyATextRightAfterTheBlock) {
  // Five blocks match but two give samples: the second and the last have no text, and in the third
  // an element comes before the 2.
  const html::Tags tags = html::tokenize(
      "<pre class=s> 1 </pre><pre class=s></pre><pre class=s><b>2</b></pre>"
      "<PRE CLASS='S x'>3\r\n4</pre><pre class=s>");
  const std::vector<std::string> samples = samplesAfter(tags, matching("<pre class=s>"));
  EXPECT_EQ(samples, (std::vector<std::string>{"1", "3\n4"}));
  // An odd sample at the end has no partner and is dropped, so c makes no test.
  const std::vector<types::TestCase> tests = pairSamples({"a", "b", "c"});
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].testCaseInput, "a");
  EXPECT_EQ(tests[0].testCaseOutput, "b");
}

TEST(ParsingHelpersTest, ProblemParserAcceptsTheSameUrlsAndParsesTheDownload) {
  std::vector<std::string> downloads;
  types::HtmlParser page{"p", [](std::string_view url) { return url.starts_with("http://p/"); },
                         [](std::string_view text) -> Result<types::ParsedProblem> {
                           if (text == "bad") return unexpected(std::string("parse error"));
                           if (text == "title") return unexpected(std::string("no \x1b]0;x\x07"));
                           return standardStreamProblem(std::string(text), "id", {});
                         }};
  types::ProblemParser fetching =
      htmlParserToProblemParser(page, [&](std::string_view url) -> Result<std::string> {
        downloads.emplace_back(url);
        if (url == "http://p/down") return unexpected(std::string("timed out"));
        if (url == "http://p/gone") return unexpected(std::string("Gone\x1b[2J"));
        return std::string(url.substr(9));
      });
  EXPECT_TRUE(fetching.problemUrlMatches("http://p/x"));
  EXPECT_FALSE(fetching.problemUrlMatches("http://q/x"));
  // Matching a URL must not cause a download.
  EXPECT_TRUE(downloads.empty());
  EXPECT_EQ(fetching.parseProblemFromUrl("http://p/down").error(), "timed out");
  EXPECT_EQ(fetching.parseProblemFromUrl("http://p/bad").error(), "parse error");
  EXPECT_EQ(fetching.parseProblemFromUrl("http://p/name")->problem.problemName, "name");
  // What a server or a page sent reaches the terminal escaped.
  EXPECT_EQ(fetching.parseProblemFromUrl("http://p/gone").error(), R"(Gone\x1b[2J)");
  EXPECT_EQ(fetching.parseProblemFromUrl("http://p/title").error(), R"(no \x1b]0;x\x07)");
  // One download for each parse, in call order, with the failed ones included.
  EXPECT_EQ(downloads, (std::vector<std::string>{"http://p/down", "http://p/bad", "http://p/name",
                                                 "http://p/gone", "http://p/title"}));
}

}  // namespace
}  // namespace velmo::parsers
