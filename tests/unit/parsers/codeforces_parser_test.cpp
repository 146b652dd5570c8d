/*
 * Checks parseCodeforcesProblem on small pages assembled from sidebar() and statement(), and
 * parseContestLink on single links. Each parsed page is turned into one line by describe:
 * identifier, title, input and output, then the samples, or the error text. The identifier joins a
 * contest number from the sidebar with the letter that starts the title, and the tests vary one of
 * these sources at a time while the helpers keep the rest of the page valid.
 */
#include "velmo/parsers/codeforces_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// The link to contest 9 stands outside the table on purpose. If it were counted, the empty table
// would give cf9A instead of cfproblemA, and a table with one good link would no longer have
// exactly one.
std::string sidebar(std::string links) {
  return "<div id=sidebar><table class='rtable x'>" + links +
         "</table><a href=/contest/9>x</a></div>";
}

// Arguments are inserted as raw markup, so entities and tags in them reach the parser. The samples
// land after the header but still inside the statement division. The property titles "input" and
// "output" must not become part of the file names.
std::string statement(std::string title, std::string input = "standard input",
                      std::string output = "standard output", std::string samples = "") {
  return "<div class=problem-statement><div class=header><div class=title>" + title +
         "</div><div class=input-file><div class=property-title>input</div>" + input +
         "</div><div class=output-file><div class=property-title>output</div>" + output +
         "</div></div>" + samples + "</div>";
}

// A link counts when its whole href is /contest/ and digits. Exactly one such link gives the
// number, kept as text with its leading zeros; none or two, even two equal ones, give the word
// problem instead. Of the title only the first letter is used, so "F1. Sum" with 0042 becomes
// cf0042F, and a Cyrillic letter must survive whole although it takes more than one byte in UTF-8.
TEST(CodeforcesParserTest, IdentifierFromTheOneContestLinkOfTheSidebarTable) {
  const PageCase cases[] = {
      {sidebar("<a href=/contest/7>r</a>") + statement("A. Sum"),
       "cf7A | A. Sum | file,stdin,stdout"},
      {sidebar("<a href=/contest/0042>r</a><a href=/contest/42/standings>s</a>") +
           statement("F1. Sum"),
       "cf0042F | F1. Sum | file,stdin,stdout"},
      {statement("A. Sum"), "cfproblemA | A. Sum | file,stdin,stdout"},
      {sidebar("") + statement("A. Sum"), "cfproblemA | A. Sum | file,stdin,stdout"},
      {sidebar("<a href=/contest/7>r</a><a href=/contest/7>r</a>") + statement("A. Sum"),
       "cfproblemA | A. Sum | file,stdin,stdout"},
      {sidebar("<a href=/contest/7/>r</a><a href=/contest/7a>r</a><a href=/contest/>r</a>"
               "<a href=https://codeforces.com/contest/7>r</a><a HREF=/contest/8>r</a>") +
           statement("A. Sum"),
       "cfproblemA | A. Sum | file,stdin,stdout"},
      // The first href counts; a link without one gives no number.
      {sidebar("<a href=/contest/3 href=/x>r</a><a name=n>r</a>") + statement("Б. Сумма"),
       "cf3Б | Б. Сумма | file,stdin,stdout"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseCodeforcesProblem(c.page)), c.expected) << c.page;
}

// The standard names are recognised in English and Russian whatever their case, and entities are
// decoded before the name is judged. Blanks are not trimmed: with a leading space the text is
// neither the standard name nor an accepted file name. Which names are the problem's own depends
// on its identifier: for cfproblemA the file cfproblemA.cpp is refused but cfproblemB.cpp is
// accepted. Likewise case1.out is refused even on a page without samples, while case0.out is
// accepted.
TEST(CodeforcesParserTest, InputAndOutputKinds) {
  const PageCase cases[] = {
      {statement("A", "Standard Input", "STANDARD OUTPUT"), "cfproblemA | A | file,stdin,stdout"},
      {statement("A", "СТАНДАРТНЫЙ ВВОД", "Стандартный вывод"),
       "cfproblemA | A | file,stdin,stdout"},
      {statement("A", "Input.TXT", "out&#46;txt"), "cfproblemA | A | file,Input.TXT,out.txt"},
      {statement("A", "standard input", "output.txt"), "cfproblemA | A | file,stdin,output.txt"},
      // A name from the page must stay a plain name in the problem's folder.
      {statement("A", " standard input"), "error: Couldn't parse problem statement"},
      {statement("A", "../input.txt"), "error: Couldn't parse problem statement"},
      {statement("A", "standard input", "/tmp/out"), "error: Couldn't parse problem statement"},
      {statement("A", "a,b"), "error: Couldn't parse problem statement"},
      // ... and none of the problem's own files, which the solution's run would overwrite.
      {statement("A", "standard input", "cfproblemA.cpp"),
       "error: Couldn't parse problem statement"},
      {statement("A", "main.cs"), "error: Couldn't parse problem statement"},
      {statement("A", "standard input", "case1.out"), "error: Couldn't parse problem statement"},
      {statement("A", "standard input", "problem.ini"), "error: Couldn't parse problem statement"},
      {statement("A", "cfproblemB.cpp", "case0.out"),
       "cfproblemA | A | file,cfproblemB.cpp,case0.out"},
      {"<div class=problem-statement><div class=title>A</div></div>",
       "error: Couldn't parse problem statement"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseCodeforcesProblem(c.page)), c.expected) << c.page;
}

// Inputs and outputs are collected as two lists and paired by position. In the third case the
// inputs are a, c and c, since the empty division takes the block after it, and the single output
// b leaves one pair. In the last case the output division without a block takes i, so the outputs
// are i and o, and the only input i is paired with i.
TEST(CodeforcesParserTest, SampleBlocks) {
  // The empty division must survive as an empty line, and the last one already ends with a line
  // feed that must not be doubled: "1 2\n", "\n" and "3\n" make "1 2\n\n3\n". The title division
  // lies outside the pre and adds nothing.
  const std::string lines =
      "<div class=input><div class=title>Input</div><pre>"
      "<div class='test-example-line test-example-line-0'>1 2</div>"
      "<div class=test-example-line></div>"
      "<div class='test-example-line'>3\n</div></pre></div>";
  const PageCase cases[] = {
      // Today's pages: each line division ends with a line feed, once.
      {statement("A", "standard input", "standard output",
                 lines + "<div class=output><pre>3\n</pre></div>"),
       "cfproblemA | A | file,stdin,stdout | 1 2\n\n3\n => 3\n"},
      // Older pages: break tags and texts as they are, CR LF kept.
      {statement("A", "standard input", "standard output",
                 "<div class=input><pre>1<br>2<br/>\r\n</pre></div>"
                 "<div class=output><pre><span>4</span> 5</pre></div>"),
       "cfproblemA | A | file,stdin,stdout | 1\n2\n\r\n => 4 5"},
      // Surplus blocks of the longer list are dropped; a division without a
      // block of its own takes the next one.
      {statement("A", "standard input", "standard output",
                 "<div class=input><pre>a</pre></div><div class=output><pre>b</pre></div>"
                 "<div class=input></div><div class=input><pre>c</pre></div>"),
       "cfproblemA | A | file,stdin,stdout | a => b"},
      {statement("A", "standard input", "standard output",
                 "<div class=output>x</div><div class=input><pre>i</pre></div><div "
                 "class=output><pre>o</pre></div>"),
       "cfproblemA | A | file,stdin,stdout | i => i"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseCodeforcesProblem(c.page)), c.expected) << c.page;
}

// The title has to lie inside the statement and have text of its own: a title placed before the
// statement, one cut off by the end of the page and one whose text sits only in a nested tag are
// refused like a missing one.
TEST(CodeforcesParserTest, PagesWithoutATitleAreRefused) {
  for (const std::string page : {"", "<div class=problem-statement></div>",
                                 "<div class=title>A</div><div class=problem-statement></div>",
                                 "<div class=problem-statement><div class=title>",
                                 "<div class=problem-statement><div class=title><b>A</b></div>"}) {
    EXPECT_EQ(describe(parseCodeforcesProblem(page)), "error: Couldn't parse problem statement")
        << page;
  }
}

TEST(CodeforcesParserTest, ContestLinks) {
  EXPECT_EQ(parseContestLink("/contest/7"), "7");
  EXPECT_EQ(parseContestLink("/contest/0042"), "0042");
  // The match covers the whole link, so a trailing slash, a longer path or a host in front makes
  // it fail, as does a number that is missing or followed by a letter.
  for (std::string_view link : {"/contest/", "/contest/7/", "/contest/7/problem/A", "/contest/1a",
                                "https://codeforces.com/contest/7", "", "/gym/7"}) {
    EXPECT_FALSE(parseContestLink(link)) << link;
  }
}

}  // namespace
}  // namespace velmo::parsers
