/*
 * Checks the parser for Code Jam dashboards and the test for its URLs. The helpers build a page
 * from the outside in: an open problem tab that carries the name, then a container of content
 * pages, of which the parser reads one whose style shows it as a block. Results are compared as
 * the one-line text that describe makes.
 */
#include "velmo/parsers/gcj_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// The extra class words and the upper-case inner tag are deliberate: the name must be found in
// spite of both.
const std::string kTab =
    "<div class='dsb-problem-tab dsb-problem-tab-open'><DIV CLASS='Dynamic-Link big'>A. "
    "Sum</DIV></div>";

std::string pages(std::string contentPages) {
  return kTab + "<div id=dsb-problem-pages>" + contentPages + "</div>";
}

// The style decides whether the parser sees the page, and blocks holds the sample texts in input,
// output order.
std::string contentPage(std::string style, std::string blocks) {
  return "<div class=dsb-content-pages style='" + style + "'><div class=problem-io-wrapper>" +
         blocks + "</div></div>";
}

TEST(GcjParserTest, OneTestFromTheVisiblePage) {
  const std::string io =
      "<pre class=io-content>\r\n3\r\n1 2\r\n</pre><pre class=io-content>Case #1: 3</pre>";
  // The style is searched for a lower-case "block": "display:block" and a plain "block" both
  // count, "BLOCK" does not. An empty sample block is passed over, so a and b form the test and c
  // is left without a partner. A name wrapped in a further element is not read and becomes
  // Unknown.
  const PageCase cases[] = {
      {pages(contentPage("display: block", io)),
       "gcjA. Sum | A. Sum | file,stdin,stdout | 3\n1 2 => Case #1: 3"},
      {pages(contentPage("display: none",
                         "<pre class=io-content>h</pre><pre class=io-content>h</pre>") +
             contentPage("display:block", io)),
       "gcjA. Sum | A. Sum | file,stdin,stdout | 3\n1 2 => Case #1: 3"},
      {pages(contentPage(
           "display: block",
           "<pre class=io-content></pre><pre class=io-content>a</pre><pre class=io-content>b</pre>"
           "<pre class=io-content>c</pre>")),
       "gcjA. Sum | A. Sum | file,stdin,stdout | a => b"},
      {pages(contentPage("display: none", io)), "error: Couldn't parse problem"},
      {pages(contentPage("display: BLOCK", io)), "error: Couldn't parse problem"},
      {"<div id=dsb-problem-pages><DIV class=dsb-content-pages style=block><div "
       "class=problem-io-wrapper>" +
           io,
       "error: Couldn't parse problem"},
      {"<div id=dsb-problem-pages>" + contentPage("block", io),
       "gcjUnknown | Unknown | file,stdin,stdout | 3\n1 2 => Case #1: 3"},
      {"<div class=dsb-problem-tab-open><div class=dynamic-link><b>A</b></div></div><div "
       "id=dsb-problem-pages>" +
           contentPage("block", io),
       "gcjUnknown | Unknown | file,stdin,stdout | 3\n1 2 => Case #1: 3"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseGcjProblem(c.page)), c.expected) << c.page;
}

TEST(GcjParserTest, Urls) {
  EXPECT_TRUE(isGcjUrl("https://code.google.com/codejam/contest/32016/dashboard"));
  EXPECT_TRUE(isGcjUrl("http://code.google.com/codejam/contests.html"));
  // These pin the limits of the match: the scheme must be there, the host is compared in lower
  // case, and the path has to go on with "contest" after "codejam/".
  for (std::string_view url :
       {"https://code.google.com/codejam/", "https://CODE.google.com/codejam/contest/1",
        "https://codingcompetitions.withgoogle.com/codejam/contest/1",
        "code.google.com/codejam/contest/1", "https://code.google.com"}) {
    EXPECT_FALSE(isGcjUrl(url)) << url;
  }
}

}  // namespace
}  // namespace velmo::parsers
