/*
 * Checks that reasonPhrase() gives the text after the three-digit code of an HTTP status line, and
 * no value for other lines.
 */
#include "velmo/util/http_status_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace velmo::util {
namespace {

TEST(ReasonPhraseTest, StatusLinesGiveTheirPhraseOtherLinesNothing) {
  // One blank after the code is a separator and further blanks belong to the phrase, so "500  two"
  // gives " two". A missing phrase is an empty string, not an absent value. Just the line ending
  // is cut off; a carriage return inside the phrase stays.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"HTTP/1.1 200 OK\r\n", "OK"},
      {"HTTP/1.1 404 Not Found\r\n", "Not Found"},
      {"HTTP/1.0 500  two  blanks \n", " two  blanks "},
      {"HTTP/1.1 404 \r\n", ""},
      {"HTTP/1.1 404\r\n", ""},
      {"HTTP/2 403 \xfc\r\n", "\xfc"},
      {"HTTP/1.1 200 a\rb\r\n", "a\rb"},
      {"Content-Type: text/html\r\n", std::nullopt},
      {"\r\n", std::nullopt},
      {"HTTP/1.1 20 OK\r\n", std::nullopt},
      {"HTTP/1.1 2000 OK\r\n", std::nullopt},
      {"HTTP/1.1\r\n", std::nullopt},
      {"http/1.1 200 OK\r\n", std::nullopt},
  };
  for (const auto& [line, phrase] : cases) {
    const std::optional<std::string_view> found = reasonPhrase(line);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, phrase) << line;
  }
}

}  // namespace
}  // namespace velmo::util
