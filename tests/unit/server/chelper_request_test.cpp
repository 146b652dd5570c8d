#include "velmo/server/chelper_request.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::server {
namespace {

// "page <name>|<page>", "line <text>" or "ignored".
std::string shown(const CHelperRequest& request) {
  if (const auto* page = std::get_if<CHelperPage>(&request))
    return "page " + page->parserName + "|" + page->page;
  if (const auto* refusal = std::get_if<CHelperRefusal>(&request)) return "line " + refusal->line;
  return "ignored";
}

TEST(CHelperRequestTest, HeaderBlockParserNameAndPage) {
  struct Case {
    std::string bytes;
    std::string outcome;
  };
  const Case cases[] = {
      {"", "line Invalid request!"},
      {"header", "line Invalid request!"},
      {"header\n", "line Invalid request!"},
      {"header\n\n", "line Invalid request!"},
      {"h1\nh2\n\ncodeforces\n<p>\n</p>", "page codeforces|<p>\n</p>\n"},
      {"\ntimus\n", "page timus|"},
      {"\ntimus", "page timus|"},
      {"h\r\n\r\ncodeforces\r\nline\r\n", "page codeforces|line\r\n"},
      {"h\n\n\npage\n", "page |page\n"},
      {"h\n \t\n  codeforces \npage\n\n\n", "page codeforces|page\n\n\n"},
      {"h\n\xc2\x85\n\ncodeforces\n", "page codeforces|"},
      {"h\n\n json \npage", "ignored"},
      {"h\n\nJSON\n", "page JSON|"},
      {"h\xff\n\ncodeforces\n",
       "line Invalid request: Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(readCHelperRequest(c.bytes)), c.outcome) << c.bytes;
}

TEST(CHelperRequestTest, BlankLinesAreWhiteSpaceOnly) {
  for (const char* line : {"", " ", "\t\r", "\u00a0", "\u3000"}) EXPECT_FALSE(isNonBlankLine(line));
  for (const char* line : {" a ", "json", "\u0085", "\u200b"}) EXPECT_TRUE(isNonBlankLine(line));
}

}  // namespace
}  // namespace velmo::server
