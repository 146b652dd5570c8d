/*
 * Checks the Timus parser, which takes the name and id from the problem heading and the samples
 * from the table of class sample. The pages combine that heading with tables of different
 * contents.
 */
#include "velmo/parsers/timus_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// The second class word shows that sample may be one class among several.
std::string table(std::string blocks) {
  return "<table class='sample x'><tr><td>" + blocks + "</td></tr></table>";
}

TEST(TimusParserTest, Pages) {
  const std::string title = "<h2 class=problem_title>1000. A+B Problem</h2>";
  // The id is the heading up to its first point, or the whole heading if there is none: "1000. A+B
  // Problem" gives 1000. A block of spaces counts as an empty sample, but a block with no text at
  // all is skipped. Blocks outside the table cannot complete a pair, so one inside and one outside
  // is an error.
  const PageCase cases[] = {
      {title + table("<pre>1 5\r\n</pre><pre>6</pre><pre>2 2</pre><pre>4</pre>"),
       "timus1000 | 1000. A+B Problem | file,stdin,stdout | 1 5 => 6 | 2 2 => 4"},
      {title + table("<pre>a</pre><pre>b</pre><pre>c</pre>"),
       "timus1000 | 1000. A+B Problem | file,stdin,stdout | a => b"},
      {title + table("<pre></pre><pre>a</pre><pre>  </pre>"),
       "timus1000 | 1000. A+B Problem | file,stdin,stdout | a => "},
      {title + table("<pre>a</pre>") + "<pre>outside</pre>", "error: Couldn't parse problem"},
      {title + "<pre>a</pre><pre>b</pre>", "error: Couldn't parse problem"},
      {table("<pre>a</pre><pre>b</pre>"), "timusUnknown | Unknown | file,stdin,stdout | a => b"},
      {"<h2 class=problem_title><b>x</b>1.</h2>" + table("<pre>a</pre><pre>b</pre>"),
       "timusUnknown | Unknown | file,stdin,stdout | a => b"},
      {"<h2 class=problem_title>\n1. X</h2>" + table("<pre>a</pre><pre>b</pre>"),
       "timus\n1 | \n1. X | file,stdin,stdout | a => b"},
      {"<h2 class=problem_title>No dot</h2>" + table("<pre>a</pre><pre>b</pre>"),
       "timusNo dot | No dot | file,stdin,stdout | a => b"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseTimusProblem(c.page)), c.expected) << c.page;
}

}  // namespace
}  // namespace velmo::parsers
