/*
 * Checks how the raw bytes of a request become a page for a named parser, a line to print, or
 * nothing to do. The tests render each outcome as one text and compare it with a table. They cover
 * the split into header block, parser name and page, the refusal by Origin and Host headers, and
 * what counts as a blank line.
 */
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

// The first blank line ends the header block, the next line is the parser name, and the rest is
// the page. The name is trimmed, but page lines keep their \r and a last line without a line feed
// gains one. With "h\n\n\npage\n" the name is the empty third line. A line holding U+0085 is not
// blank, so it does not end the header block.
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

// Header names match in either case, and an absent Origin or Host refuses nothing. The last row
// has no blank line and would be an invalid request, but the Origin refusal comes first.
TEST(CHelperRequestTest, HeaderBlocksOfWebPagesAreRefused) {
  const std::string page =
      "line Refused a request with Origin: https://evil.example "
      "(a web page, not a browser extension)";
  const std::string host = "line Refused a request with Host: evil.example:4243 (not this machine)";
  const std::pair<std::string, std::string> cases[] = {
      // What a browser sends for the extension's own post.
      {"POST / HTTP/1.1\r\nHost: localhost:4243\r\nOrigin: chrome-extension://abc\r\n"
       "Content-Type: text/plain\r\n\r\njson\n{}",
       "ignored"},
      {"POST / HTTP/1.1\r\nHost: localhost:4243\r\nOrigin: moz-extension://abc\r\n\r\n"
       "codeforces\n<p>",
       "page codeforces|<p>\n"},
      {"POST / HTTP/1.1\r\nhost: localhost:4243\r\norigin: https://evil.example\r\n\r\n"
       "codeforces\n<p>",
       page},
      {"POST / HTTP/1.1\r\nOrigin: null\r\n\r\njson\n",
       "line Refused a request with Origin: null (a web page, not a browser extension)"},
      {"POST / HTTP/1.1\r\nHost: evil.example:4243\r\n\r\ncodeforces\n", host},
      // Only the header block counts: the page may say anything.
      {"h\n\ncodeforces\nOrigin: https://evil.example\nHost: evil.example\n",
       "page codeforces|Origin: https://evil.example\nHost: evil.example\n"},
      // A refusal comes before the parser name is looked at.
      {"Origin: https://evil.example\n", page},
  };
  for (const auto& [bytes, outcome] : cases)
    EXPECT_EQ(shown(readCHelperRequest(bytes)), outcome) << bytes;
}

TEST(CHelperRequestTest, BlankLinesAreWhiteSpaceOnly) {
  // U+00A0 and U+3000 count as white space; U+0085 and U+200B do not.
  for (const char* line : {"", " ", "\t\r", "\u00a0", "\u3000"}) EXPECT_FALSE(isNonBlankLine(line));
  for (const char* line : {" a ", "json", "\u0085", "\u200b"}) EXPECT_TRUE(isNonBlankLine(line));
}

}  // namespace
}  // namespace velmo::server
