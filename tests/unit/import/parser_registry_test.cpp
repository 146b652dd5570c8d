/*
 * Checks how a URL or a name is matched to a parser. The first tests use small hand-made tables
 * whose parsers log each URL test, which shows both the entry that won and the entries that were
 * asked. The others use the built-in tables to fix the order of the judges, the hosts they accept,
 * and which of them offer a page parser but no problem parser.
 */
#include "velmo/import/parser_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::import {
namespace {

/// Parsers that accept URLs starting with their prefix and log every URL test.
class ParserTables {
 public:
  // The URL tests capture this object to write into its log, so it must stay in place while its
  // tables are in use. The prefix is captured by value because the constructor's argument is gone
  // by the time a parser is called.
  explicit ParserTables(std::vector<std::string> prefixes) {
    for (const std::string& prefix : prefixes) {
      auto matches = [this, prefix](std::string_view url) {
        asked.push_back(prefix);
        return url.starts_with(prefix);
      };
      auto parse = [prefix](std::string_view) -> Result<types::ParsedProblem> {
        // The error names the prefix, so a test can tell which entry a lookup returned.
        return unexpected("parsed by " + prefix);
      };
      html.push_back({prefix, matches, parse});
      problems.push_back({matches, parse});
      contests.push_back({matches, [](config::Context&, std::string_view) {}});
    }
  }
  // Shared by the three tables and only ever appended to, so a test clears it before checking a
  // second lookup.
  std::vector<std::string> asked;
  std::vector<types::HtmlParser> html;
  std::vector<types::ProblemParser> problems;
  std::vector<types::ContestParser> contests;
};

// Maps a failed lookup to "none", so one comparison checks both whether a parser was found and
// which one.
std::string parserName(const std::optional<types::HtmlParser>& parser) {
  return parser ? parser->chelperId : "none";
}

TEST(ParserRegistryTest, UrlLookupsTakeTheFirstMatchAndAskNoFurther) {
  ParserTables tables({"http://a", "http://ab", "http://c"});
  EXPECT_EQ(parserName(findHtmlParserForUrl("http://abc", tables.html)), "http://a");
  EXPECT_EQ(tables.asked, std::vector<std::string>{"http://a"});

  tables.asked.clear();
  std::optional<types::ProblemParser> problem = findProblemParser("http://c/1", tables.problems);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->parseProblemFromUrl("").error(), "parsed by http://c");
  EXPECT_EQ(tables.asked, (std::vector<std::string>{"http://a", "http://ab", "http://c"}));

  EXPECT_FALSE(findContestParser("https://a", tables.contests));
  EXPECT_TRUE(findContestParser("http://ab", tables.contests));
}

TEST(ParserRegistryTest, UrlIsHandedOverUntrimmed) {
  ParserTables tables({"http://a"});
  // With the leading blank removed the prefix would match, so a lookup that trimmed its input
  // would fail here.
  EXPECT_FALSE(findProblemParser(" http://a", tables.problems));
  EXPECT_FALSE(findHtmlParserForUrl(" http://a", tables.html));
}

TEST(ParserRegistryTest, NameLookupIsExact) {
  ParserTables tables({"codeforces", "codechef"});
  EXPECT_EQ(parserName(findHtmlParserByName("codechef", tables.html)), "codechef");
  EXPECT_EQ(parserName(findHtmlParserByName("Codeforces", tables.html)), "none");
  EXPECT_EQ(parserName(findHtmlParserByName("codeforces ", tables.html)), "none");
  // Looking up by name must not run the URL tests.
  EXPECT_TRUE(tables.asked.empty());
}

TEST(ParserRegistryTest, EveryJudgeIsFoundByItsNameInTableOrder) {
  std::vector<std::string> names;
  for (const types::HtmlParser& parser : htmlParsers()) {
    names.push_back(parser.chelperId);
    EXPECT_EQ(parserName(findHtmlParserByName(parser.chelperId)), parser.chelperId);
  }
  // Compares the whole list, so adding, removing or moving a judge in the table has to be matched
  // here.
  EXPECT_EQ(names, (std::vector<std::string>{"codeforces", "codechef", "timus", "gcj", "poj", "rcc",
                                             "hackerrank", "yandex"}));
}

TEST(ParserRegistryTest, JudgeUrlsByTheirHostsExactly) {
  struct Case {
    std::string_view url;
    std::string pageParser;  // "none" when no page parser accepts it
    bool fetched;            // whether a problem parser accepts it too
  };
  const Case cases[] = {
      {"https://codeforces.com/contest/4/problem/A", "codeforces", true},
      {"http://www.codeforces.com", "codeforces", true},
      {"ftp://user@codeforces.ru:21/x?y#z", "codeforces", true},
      {"https://www.codeforces.ru/", "codeforces", true},
      {"https://m1.codeforces.com/", "none", false},
      {"https://CODEFORCES.COM/", "none", false},
      {"codeforces.com/contest/4", "none", false},
      {"https://codeforces.com/a b", "none", false},
      {"https://www.codechef.com/problems/X", "codechef", true},
      {"https://codechef.com", "codechef", true},
      {"https://acm.timus.ru/problem.aspx?num=1000", "timus", true},
      {"https://www.acm.timus.ru/", "none", false},
      {"https://code.google.com/codejam/contest/1/dashboard", "gcj", false},
      {"http://poj.org/problem?id=1000", "poj", true},
      {"http://www.poj.org/", "poj", true},
      {"http://russiancodecup.ru/", "rcc", true},
      {"http://www.russiancodecup.ru/x", "rcc", true},
      {"https://www.hackerrank.com/challenges/x", "hackerrank", false},
      {"https://hackerrank.com", "hackerrank", false},
      {"https://contest.yandex.ru/contest/1/problems/", "yandex", false},
      {"https://contest.yandex.com/", "yandex", false},
      {"https://official.contest.yandex.ru/", "yandex", false},
      {"https://official.contest.yandex.com/", "yandex", false},
      {"https://www.contest.yandex.ru/", "none", false},
      {"https://example.com/", "none", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parserName(findHtmlParserForUrl(c.url)), c.pageParser) << c.url;
    EXPECT_EQ(findProblemParser(c.url).has_value(), c.fetched) << c.url;
  }
}

TEST(ParserRegistryTest, ContestParsersAreCodeforcesCodeChefRccInThatOrder) {
  // The number is the expected position in the table, and -1 means that no entry matches. Timus
  // has a problem parser but no contest parser.
  const std::pair<std::string_view, int> cases[] = {
      {"https://codeforces.com/contest/4", 0}, {"http://www.codeforces.ru/gym/1", 0},
      {"https://www.codechef.com/COOK1", 1},   {"https://russiancodecup.ru/round/1", 2},
      {"https://acm.timus.ru/", -1},           {"https://CODEFORCES.COM/contest/4", -1},
  };
  const ContestParserTable table = contestParsers();
  ASSERT_EQ(table.size(), 3u);
  for (const auto& [url, index] : cases) {
    int found = -1;
    // The loop ends at the first match, so a later entry that also matches would not be noticed.
    for (std::size_t i = 0; i < table.size() && found < 0; ++i) {
      if (table[i].contestUrlMatches(url)) found = static_cast<int>(i);
    }
    EXPECT_EQ(found, index) << url;
  }
}

}  // namespace
}  // namespace velmo::import
