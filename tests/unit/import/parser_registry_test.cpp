#include "velmo/import/parser_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::import {
namespace {

/// Parsers that accept URLs starting with their prefix and log every URL test.
class ParserTables {
 public:
  explicit ParserTables(std::vector<std::string> prefixes) {
    for (const std::string& prefix : prefixes) {
      auto matches = [this, prefix](std::string_view url) {
        asked.push_back(prefix);
        return url.starts_with(prefix);
      };
      auto parse = [prefix](std::string_view) -> Result<types::ParsedProblem> {
        return unexpected("parsed by " + prefix);
      };
      html.push_back({prefix, matches, parse});
      problems.push_back({matches, parse});
      contests.push_back({matches, [](config::Context&, std::string_view) {}});
    }
  }
  std::vector<std::string> asked;
  std::vector<types::HtmlParser> html;
  std::vector<types::ProblemParser> problems;
  std::vector<types::ContestParser> contests;
};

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
  EXPECT_FALSE(findProblemParser(" http://a", tables.problems));
  EXPECT_FALSE(findHtmlParserForUrl(" http://a", tables.html));
}

TEST(ParserRegistryTest, NameLookupIsExact) {
  ParserTables tables({"codeforces", "codechef"});
  EXPECT_EQ(parserName(findHtmlParserByName("codechef", tables.html)), "codechef");
  EXPECT_EQ(parserName(findHtmlParserByName("Codeforces", tables.html)), "none");
  EXPECT_EQ(parserName(findHtmlParserByName("codeforces ", tables.html)), "none");
  EXPECT_TRUE(tables.asked.empty());
}

}  // namespace
}  // namespace velmo::import
