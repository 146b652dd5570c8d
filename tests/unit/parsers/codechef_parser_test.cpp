/*
 * Feeds small hand-written pages to parseCodeChefProblem and compares the text that describe makes
 * of each result with an expected line. In such a line the samples follow the file field as "input
 * => output" pairs, so one that ends at stdout expects no sample.
 */
#include "velmo/parsers/codechef_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

const std::string kCode = "<span id=problem-code> <b>CODE</b>\n</span>";

// The content goes in as raw markup, so a close div inside it ends the content division early; the
// "inner" case relies on that.
std::string page(std::string content, std::string area = "problem-page") {
  return "<div id=" + area + "><div class='Content x'>" + content + "</div></div>" + kCode;
}

// Texts pair up in order and an odd one at the end is dropped: a, b, c give only a => b. A br
// joins its neighbours into one text with a line feed, while text inside other tags is left out.
TEST(CodeChefParserTest, SamplesAreTheTopLevelTextsOfTheLastBlock) {
  const PageCase cases[] = {
      {page("<pre><b>Input:</b>\n1 2\n<b>Output:</b>\n3\n</pre>"),
       "chefCODE | CODE | file,stdin,stdout | 1 2 => 3"},
      {page("<pre><b>In</b>a<b>Out</b>b<b>In</b>c<b>Out</b>d</pre>", "problem-page-complete"),
       "chefCODE | CODE | file,stdin,stdout | a => b | c => d"},
      {page("<pre>a<b>x</b>b<b>y</b>c</pre>"), "chefCODE | CODE | file,stdin,stdout | a => b"},
      {page("<pre>1<br>2<br/>3</pre><pre>x</pre>"), "chefCODE | CODE | file,stdin,stdout"},
      {page("<pre>ignored</pre><pre>a<br/>b<i>hidden c<b>d</b></pre>"),
       "chefCODE | CODE | file,stdin,stdout"},
      {page("<pre>a<br />b<b>x</b>c<i>never closed</pre>"),
       "chefCODE | CODE | file,stdin,stdout | a\nb => c"},
      // The statement ends at the first close div after the content division.
      {page("<div>inner</div><pre>a<b>-</b>b</pre>"), "error: Couldn't parse problem statement"},
      {"<div id=problem-page><div class=content><pre>a<b>-</b>b</pre></div></div>",
       "error: Couldn't parse problem statement"},
      {"<div class=content><pre>a<b>-</b>b</pre></div>" + kCode,
       "error: Couldn't parse problem statement"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseCodeChefProblem(c.page)), c.expected) << c.page;
}

TEST(CodeChefParserTest, FirstProblemAreaWinsAndTheCodeMayStandAnywhere) {
  const std::string text =
      "<span id=problem-code>  A1 </span>"
      "<div id=problem-page-complete><div class=content><pre>x<b>-</b>y</pre></div></div>"
      "<div id=problem-page><div class=content><pre>p<b>-</b>q</pre></div></div>";
  EXPECT_EQ(describe(parseCodeChefProblem(text)), "chefA1 | A1 | file,stdin,stdout | x => y");
  // An empty code is no error: the identifier is then the bare prefix chef.
  EXPECT_EQ(describe(parseCodeChefProblem(
                "<div id=problem-page><div class=content><pre>a</pre></div></div>"
                "<span id=problem-code></span>")),
            "chef |  | file,stdin,stdout");
}

}  // namespace
}  // namespace velmo::parsers
