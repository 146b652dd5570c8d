#include "velmo/server/companion_json_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::server {
namespace {

TEST(CompanionJsonNumbersTest, OnlyNumbersADoubleCannotHoldAreRewrittenInPlace) {
  const std::string digits400(400, '9');
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a":1,"b":-2.5e10,"c":12345678901234567890123})",
       R"({"a":1,"b":-2.5e10,"c":12345678901234567890123})"},
      {R"({"group":1e999})", R"({"group":0e000})"},
      {R"([-1E+999,1e-999,2e308,1.7e308])", R"([-0e0000,0e0000,0e000,1.7e308])"},
      {"[" + digits400 + "]", "[0." + std::string(398, '0') + "]"},
      {"[-" + digits400 + ".5]", "[-0." + std::string(400, '0') + "]"},
      // Strings are not numbers, whatever they hold, escaped quotes too.
      {R"(["1e999","a\"1e999",1e999])", R"(["1e999","a\"1e999",0e000])"},
      {R"({"1e999":true})", R"({"1e999":true})"},
      // Numbers as the grammar cuts them ("01e999" is 0 and then 1e999), and
      // zeros that the decoder cuts in the same places.
      {"[01e999]", "[00e000]"},
      {"[-1e99-1e999]", "[-1e99-0e000]"},
      {"[1e999e5,1]", "[0e000e5,1]"},
      {"[" + digits400 + "e]", "[" + digits400 + "e]"},
      {"\xEF\xBB\xBF[1e999]", "\xEF\xBB\xBF[0e000]"},
      {"[null,false,true,1e999]", "[null,false,true,0e000]"},
      // Nothing after the place the decoder stops at is looked at.
      {"[1e999,x,1e999]", "[0e000,x,1e999]"},
      {"[1e999,nul 1e999]", "[0e000,nul 1e999]"},
      {"[1e999,\"open 1e999]", "[0e000,\"open 1e999]"},
      {"[1e999,1.e999]", "[0e000,1.e999]"},
      {std::string("[1e999,\0,1e999]", 15), std::string("[0e000,\0,1e999]", 15)},
      {"[1e999 \t\r\n,1e999]", "[0e000 \t\r\n,0e000]"},
      {"", ""},
      {"-", "-"},
  };
  for (const auto& [body, decoded] : cases) {
    const CompanionJsonNumbers numbers(body);
    EXPECT_EQ(numbers.text(), decoded) << body;
  }
}

TEST(CompanionJsonNumbersTest, AQuoteOfARewrittenNumberShowsTheBody) {
  struct Case {
    std::string body;
    std::string message;
    std::size_t byte;
    std::string restored;
  };
  const Case cases[] = {
      {"[1e999 x]", "invalid literal; last read: '0e000 x'; expected ']'", 8,
       "invalid literal; last read: '1e999 x'; expected ']'"},
      {"[1e999,\x01]", "invalid literal; last read: '0e000,<U+0001>'", 8,
       "invalid literal; last read: '1e999,<U+0001>'"},
      // The decoder counts the end of the text as one more character read.
      {"[1e999 nul", "invalid literal; last read: '0e000 nul'", 11,
       "invalid literal; last read: '1e999 nul'"},
      // A quote that starts at a later token, or a number not rewritten, stays.
      {"[1e999,\"\x01\"]", "invalid string: last read: '\"<U+0001>'", 9,
       "invalid string: last read: '\"<U+0001>'"},
      {"[0.000 x,1e999]", "invalid literal; last read: '0.000 x'", 8,
       "invalid literal; last read: '0.000 x'"},
      {"[1 x]", "invalid literal; last read: '1 x'", 4, "invalid literal; last read: '1 x'"},
  };
  for (const Case& c : cases) {
    const CompanionJsonNumbers numbers(c.body);
    EXPECT_EQ(numbers.restoreQuote(c.message, c.byte), c.restored) << c.body;
  }
}

}  // namespace
}  // namespace velmo::server
