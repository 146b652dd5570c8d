/*
 * Checks the POJ parser on pages put together from a title, a name block and a chosen number of
 * samples. The id comes from the page title and the name from the block of class ptt, so either
 * can be missing without the other.
 */
#include "velmo/parsers/poj_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// Samples are numbered from 1 and end in CR LF, which the parser has to strip: blocks(2) must read
// back as "1 => 2".
std::string blocks(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "<pre class=sio>" + std::to_string(i) + "\r\n</pre>";
  return text;
}

TEST(PojParserTest, Pages) {
  const std::string head = "<title>1000 -- A+B</title><div class=ptt lang=en>\nA+B </div>";
  // The id is the title up to its first space: "1000 -- A+B" gives 1000, and a leading space gives
  // an empty id. The name keeps its white space. With three samples the last is dropped; with one
  // the page is an error.
  const PageCase cases[] = {
      {head + blocks(2), "poj1000 | \nA+B  | file,stdin,stdout | 1 => 2"},
      {head + blocks(3), "poj1000 | \nA+B  | file,stdin,stdout | 1 => 2"},
      {head + blocks(4), "poj1000 | \nA+B  | file,stdin,stdout | 1 => 2 | 3 => 4"},
      {head + blocks(1), "error: Couldn't parse problem"},
      {"", "error: Couldn't parse problem"},
      {"<pre class=sio></pre><pre class=sio>a</pre><PRE CLASS='SIO wide'>b<b>c</b></pre>",
       "pojUnknown | Unknown | file,stdin,stdout | a => b"},
      {"<title> 12</title>" + blocks(2), "poj | Unknown | file,stdin,stdout | 1 => 2"},
      {"<title>12</title>" + blocks(2), "poj12 | Unknown | file,stdin,stdout | 1 => 2"},
      {"<title></title>" + blocks(2), "pojUnknown | Unknown | file,stdin,stdout | 1 => 2"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parsePojProblem(c.page)), c.expected) << c.page;
}

}  // namespace
}  // namespace velmo::parsers
