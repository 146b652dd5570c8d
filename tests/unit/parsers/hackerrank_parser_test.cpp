/*
 * Checks how the HackerRank parser gathers samples and derives a problem's name and id. The first
 * test varies the sample sections and compares the full description; the second puts different
 * headings before one fixed valid pair, so that parsing succeeds and the name alone is under test.
 */
#include "velmo/parsers/hackerrank_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// The class alone marks a section as input or output; pre is inserted as it stands, so a case can
// leave its block out or unclosed.
std::string section(std::string pre, bool input = true) {
  return std::string("<div class=") +
         (input ? "challenge_sample_input_body" : "challenge_sample_output_body") + ">" + pre +
         "</div>";
}

const std::string kPair = section("<pre>1 2</pre>") + section("<pre>3</pre>", false);

TEST(HackerRankParserTest, SectionsTwoByTwo) {
  // Sample text is not trimmed, and one line feed is added at its end: "1 2" becomes "1 2\n".
  // Pieces in nested elements are joined first. An input followed by another input is dropped,
  // while an output section without a block still makes a test, with an empty output.
  const PageCase cases[] = {
      {kPair, "hrUnknown | Unknown | file,stdin,stdout | 1 2\n => 3\n"},
      {section("<pre>\n3\n</pre>") + section("<pre><span>a</span>\n<span>b\r</span></pre>", false),
       "hrUnknown | Unknown | file,stdin,stdout | \n3\n\n => a\nb\r\n"},
      {section("<pre>x</pre>") + kPair, "hrUnknown | Unknown | file,stdin,stdout | 1 2\n => 3\n"},
      {section("<pre>a</pre>") + section("no block", false) + section("<pre>b</pre>") +
           section("<pre>c", false),
       "hrUnknown | Unknown | file,stdin,stdout | a\n =>  | b\n => c\n"},
      {section("<pre>a</pre>"), "error: Couldn't parse problem"},
      {"", "error: Couldn't parse problem"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseHackerRankProblem(c.page)), c.expected) << c.page;
}

TEST(HackerRankParserTest, NameAndIdentifier) {
  // The name is cut at the bar and trimmed, and the id keeps its letters and digits: "A+B (easy)"
  // gives hrABeasy. The meta title steps in when the title has no text, but not when the cut
  // leaves nothing.
  const PageCase cases[] = {
      {"<title> Two Strings | HackerRank</title>", "hrTwoStrings | Two Strings"},
      {"<title>A+B (easy)</title>", "hrABeasy | A+B (easy)"},
      {"<title>| HackerRank</title><meta property=og:title content=X>", "hr | "},
      {"<title></title><meta property=og:title content='Meta | x'>", "hrMeta | Meta"},
      {"<TITLE>Caps</TITLE><meta property=og:title>", "hr | "},
      {"<h2 class='Hr_Tour-Challenge-Name large'>Héading №1</h2>", "hrHéading1 | Héading №1"},
      {"<h2 class=hr_tour-challenge-name><b>x</b></h2>", "hrUnknown | Unknown"},
  };
  for (const PageCase& c : cases) {
    const Result<types::ParsedProblem> result = parseHackerRankProblem(c.page + kPair);
    ASSERT_TRUE(result) << c.page;
    EXPECT_EQ(result->problem.problemId + " | " + result->problem.problemName, c.expected)
        << c.page;
  }
}

}  // namespace
}  // namespace velmo::parsers
