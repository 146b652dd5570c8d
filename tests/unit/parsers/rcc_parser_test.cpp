/*
 * Checks the parser for a single RCC problem: where the name may stand, how the id is drawn from
 * it, and which blocks count as samples. Most pages share one pair of samples, so their rows
 * differ in the heading alone.
 */
#include "velmo/parsers/rcc_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

const std::string kSamples = "<pre class='x colorBlue'> 1\r\n2 </pre><PRE CLASS=COLORBLUE>3</PRE>";

TEST(RccParserTest, Pages) {
  // The id takes the first letter of the name, which may be outside ASCII; "12." has no letter and
  // gives Unknown, though the name stays. A container outside the task block is no name. Blocks
  // without text directly inside are not counted, which can leave too few samples for a test.
  const PageCase cases[] = {
      {"<div class='hTask blueBlock'><div class=container> A. Sum </div></div>" + kSamples,
       "rccA |  A. Sum  | file,stdin,stdout | 1\n2 => 3"},
      {"<div class='blueBlock hTask'><div class=container>Задача 1</div>" + kSamples,
       "rccЗ | Задача 1 | file,stdin,stdout | 1\n2 => 3"},
      {"<div class='blueBlock hTask'><div class=container>12.</div>" + kSamples,
       "rccUnknown | 12. | file,stdin,stdout | 1\n2 => 3"},
      {"<div class=container>A</div>" + kSamples,
       "rccUnknown | Unknown | file,stdin,stdout | 1\n2 => 3"},
      {"<pre class=colorBlue><b>x</b></pre><pre class=colorBlue>a</pre><pre class=colorBlue>b</pre>"
       "<pre class=colorBlue>c</pre>",
       "rccUnknown | Unknown | file,stdin,stdout | a => b"},
      {"<pre class=colorBlue>a</pre><pre class=blue>b</pre>", "error: Couldn't parse problem"},
      {"<pre class=colorBlue>a</pre><pre class=colorBlue>", "error: Couldn't parse problem"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseRccProblem(c.page)), c.expected) << c.page;
}

}  // namespace
}  // namespace velmo::parsers
