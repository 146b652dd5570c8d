/*
 * Checks the Yandex parser, which names the problem after the active tab of the menu and collects
 * tests from the sample tables. The first page has both; later ones drop the menu to look at the
 * pairing of samples alone.
 */
#include "velmo/parsers/yandex_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parsers/parsed_printer.h"

namespace velmo::parsers {
namespace {

// The first tab is a decoy: the active class on the second decides. Its text also has a line feed
// and a no-break space around it, which must be trimmed away.
const std::string kTabs =
    "<ul class='tabs-menu tabs-menu_role_problems'><li class=tabs-menu__tab><span>A. "
    "First</span></li>"
    "<li class='tabs-menu__tab tabs-menu__tab_active_yes'><a><span>\n 2. "
    "Second\u00a0</span></a></li></ul>";

std::string table(std::string blocks) {
  return "<table class=sample-tests><tr><td>" + blocks + "</td></tr></table>";
}

TEST(YandexParserTest, Pages) {
  // Samples are paired afresh from each table: x is dropped and 3 still pairs with 4, while one
  // sample in each of two tables is an error. A table's stretch goes on past its end, so 5 and 6
  // count, but 0 before the first table does not. An active tab of spaces gives an empty name, not
  // Unknown.
  const PageCase cases[] = {
      {kTabs + table("<pre>1</pre><pre>2</pre>") + table("<pre>3</pre><pre>4</pre>"),
       "yandex2 | 2. Second | file,stdin,stdout | 1 => 2 | 3 => 4"},
      {table("<pre>1</pre><pre>2</pre><pre>x</pre>") + table("<pre>3</pre><pre>4</pre>"),
       "yandexUnknown | Unknown | file,stdin,stdout | 1 => 2 | 3 => 4"},
      {table("<pre>1</pre><pre>2</pre>") + "<p>Notes</p><pre>5</pre><pre>6</pre>",
       "yandexUnknown | Unknown | file,stdin,stdout | 1 => 2 | 5 => 6"},
      {"<pre>0</pre>" + table("<pre><b>x</b></pre><pre>1</pre><pre>2</pre>"),
       "yandexUnknown | Unknown | file,stdin,stdout | 1 => 2"},
      {"<pre>1</pre><pre>2</pre>", "error: Couldn't parse problem"},
      {table("<pre>1</pre>") + table("<pre>2</pre>"), "error: Couldn't parse problem"},
      {"<ul class=tabs-menu_role_problems><li class=tabs-menu__tab_active_yes><span>  "
       "</span></li></ul>" +
           table("<pre>1</pre><pre>2</pre>"),
       "yandex |  | file,stdin,stdout | 1 => 2"},
  };
  for (const PageCase& c : cases)
    EXPECT_EQ(describe(parseYandexProblem(c.page)), c.expected) << c.page;
}

}  // namespace
}  // namespace velmo::parsers
