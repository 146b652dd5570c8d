/*
 * Feeds small hand-written HTML pages to the contest parsers and compares what they give with
 * fixed text. The Codeforces and CodeChef parsers hand back links, which describeUrls flattens
 * into one string; the RCC parser hands back whole problems, which go through describe from the
 * shared printer. The tables pin how far a parser looks for a link, where letter case counts, and
 * when a page is an error rather than an empty list.
 */
#include "velmo/parsers/contest_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

using Urls = std::vector<std::string>;

// Ends every link with a line feed. A successful but empty list therefore prints as an empty
// string and stays distinct from a failure, which starts with "error: ".
std::string describeUrls(const Result<Urls>& result) {
  if (!result) return "error: " + result.error();
  std::string out;
  for (const std::string& url : *result) out += url + "\n";
  return out;
}

TEST(ContestPagesTest, CodeforcesProblemsTable) {
  // The header row has no cell of class id, so it must add no link to the list.
  const std::string header = "<tr><th>#</th><th>Name</th></tr>";
  // The link is sought past the id cell: C has none in its own cell, so the one in the next cell
  // is taken. Rows and table ends go by lower-case names: an upper-case TR gives an empty list,
  // and an upper-case closing TABLE leaves the table open, so /b is still found. The end of an
  // inner table stops the search before /a.
  const PageCase cases[] = {
      {"<table class='problems x'>" + header +
           "<tr><td class=id><a href=/contest/4/problem/A>A</a></td></tr>"
           "<tr><td class='ID left'><a href=/contest/4/problem/B>B</a></td></tr>"
           "<tr><td class=id>C</td><td><a href=/contest/4/problem/C>Name</a></td></tr></table>",
       "https://codeforces.com/contest/4/problem/A\nhttps://codeforces.com/contest/4/problem/B\n"
       "https://codeforces.com/contest/4/problem/C\n"},
      {"<TABLE CLASS=PROBLEMS><tr><td class=id><a HREF=/x>A</a><a href=/z>z</a></td></tr>"
       "<tr><td class=id><a>B</a></td></tr>"
       "<tr><td class=id><a href=https://codeforces.com/y>y</a></td></tr></table>",
       "https://codeforces.com\nhttps://codeforces.com\nhttps://codeforces.comhttps://"
       "codeforces.com/y\n"},
      {"<table class=problems><TR><td class=id><a href=/a>a</a></td></TR></table>", ""},
      {"<table class=problems>", ""},
      {"<table class=problems><tr><td class=id><table></table><a href=/a>a</a></td></tr></table>",
       ""},
      {"<table class=problems><tr><td class=id><a href=/a>a</a></TABLE><tr><td class=id><a "
       "href=/b>",
       "https://codeforces.com/a\nhttps://codeforces.com/b\n"},
      {"<table class=other><tr><td class=id><a href=/a>a</a></td></tr></table>",
       "error: Couldn't parse contest"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describeUrls(codeforcesProblemUrls(c.page)), c.expected) << c.page;
}

TEST(ContestPagesTest, LinksTakeTheGivenScheme) {
  EXPECT_EQ(
      describeUrls(codeforcesProblemUrls(
          "<table class=problems><tr><td class=id><a href=/a>a</a></td></tr></table>", "http")),
      "http://codeforces.com/a\n");
  // The name block is left unclosed here, and its link is found all the same.
  EXPECT_EQ(describeUrls(codeChefProblemUrls("<div class=problemname><a href=/p>p</a>", "http")),
            "http://codechef.com/p\n");
}

TEST(ContestPagesTest, CodeChefProblemNames) {
  // A name block without a link takes the next one on the page: x shares /D with the block after
  // it. A link without an href gives the bare host, and a link before the block does not count, so
  // "last" ends in an error.
  const PageCase cases[] = {
      {"<div class=problemname><a href=/problems/A>A</a></div><DIV CLASS='ProblemName x'><A "
       "href=/problems/B>B</A>"
       "</div><div class=problemname>no link</div><div class=problemname><a>C</a></div>",
       "https://codechef.com/problems/A\nhttps://codechef.com/problems/B\nhttps://codechef.com\n"
       "https://codechef.com\n"},
      {"<div class=problemname>x</div><div class=problemname><a href=/D>D</a></div>",
       "https://codechef.com/D\nhttps://codechef.com/D\n"},
      {"<a href=/before></a><div class=problemname>last</div>", "error: Couldn't parse contest"},
      {"", "error: Couldn't parse contest"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describeUrls(codeChefProblemUrls(c.page)), c.expected) << c.page;
}

TEST(ContestPagesTest, RccSections) {
  const auto section = [](std::string name, std::string samples) {
    return "<div class='blueBlock hTask'><div class=container>" + name + "</div>" + samples +
           "</div>";
  };
  const std::string pair = "<pre class=colorBlue>1</pre><pre class=colorBlue>2</pre>";
  // A section runs from one hTask block to the next. The samples x and y come before the first
  // section and belong to no problem; "Notice" has no samples and the section with the lone 3 has
  // no pair, so both are left out.
  const Result<std::vector<types::ParsedProblem>> problems = rccContestProblems(
      "<pre class=colorBlue>x</pre><pre class=colorBlue>y</pre>" + section("A. First", pair) +
      section("Notice", "") + section("B. Second", pair) +
      "<div class=hTask><pre class=colorBlue>3</pre>" + "<div class=hTask>" + pair);
  // Must stop the test on failure, because the loop below dereferences the result.
  ASSERT_TRUE(problems);
  std::vector<std::string> described;
  // describe takes a Result, so the problem is wrapped into a successful one on the way in.
  for (const types::ParsedProblem& problem : *problems) described.push_back(describe(problem));
  EXPECT_EQ(described,
            (std::vector<std::string>{"rccA | A. First | file,stdin,stdout | 1 => 2",
                                      "rccB | B. Second | file,stdin,stdout | 1 => 2",
                                      "rccUnknown | Unknown | file,stdin,stdout | 1 => 2"}));
  // A sample pair outside any section is not enough, and neither is a section with a single
  // sample.
  EXPECT_EQ(rccContestProblems(pair).error(), "Couldn't find RCC problems at this URL");
  EXPECT_EQ(rccContestProblems(section("A", "<pre class=colorBlue>1</pre>")).error(),
            "Couldn't find RCC problems at this URL");
}

}  // namespace
}  // namespace velmo::parsers
