/*
 * Pins down how text is decoded and how it is made visible. decodeUtf8Safe reports invalid UTF-8
 * as an error, while decodeUtf8OrShow falls back to a quoted, escaped form. The quoting functions
 * and escapeControlCharacters are then checked by tables of input and exact output, the latter for
 * text that goes to a terminal.
 */
#include "velmo/util/utf8_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/invisible_characters.h"
#include "velmo/util/escaped_text.h"

namespace velmo::util {
namespace {

TEST(Utf8DecoderTest, ValidTextIsUnchanged) {
  // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
  // the "b" of "bom" is one.
  for (std::string text : {"", "plain",
                           "\xEF\xBB\xBF"
                           "bom",
                           "\xC3\xA9\r\n\xF0\x9F\x98\x80"}) {
    const Result<std::string> decoded = decodeUtf8Safe(text);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, text);
    EXPECT_EQ(decodeUtf8OrShow(text), text);
  }
  EXPECT_EQ(decodeUtf8Safe("a\xFF").error(),
            "Cannot decode byte '\\xff': decodeUtf8Safe: Invalid UTF-8 stream");
}

TEST(Utf8DecoderTest, InvalidBytesAreShownQuoted) {
  // One bad byte makes the whole text appear byte by byte: the valid pair C3 A9 becomes \195\169
  // here, not \233. The empty escape \& keeps \255 apart from a following digit, and \SO apart
  // from an H that would turn it into \SOH.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xFF"
       "1",
       R"("a\255\&1")"},
      {"\x0E"
       "H\xFF",
       R"("\SO\&H\255")"},
      {"\n\x01'\"\\\xFF", R"("\n\SOH'\"\\\255")"},
      {"\xC3\xA9\xFF", R"("\195\169\255")"},
      {"\x7F\x1F\xFFx", R"("\DEL\US\255x")"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(decodeUtf8OrShow(bytes), shown);
}

TEST(EscapedTextTest, QuotedForms) {
  // Valid text is escaped by code point, in decimal: E4 B8 AD is U+4E2D, hence \20013.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", R"("plain")"},
      {"\xC3\xA9"
       "1",
       R"("\233\&1")"},
      {"\xE4\xB8\xAD", R"("\20013")"},
      {"\x0E"
       "H",
       R"("\SO\&H")"},
      {"\x0E"
       "I",
       R"("\SOI")"},
      {std::string("\0\x07\x08\x09\x0A\x0B\x0C\x0D\x1B", 9), R"("\NUL\a\b\t\n\v\f\r\ESC")"},
      {"say \"hi\" \\ 'x'", R"("say \"hi\" \\ 'x'")"},
      {"\xC3\xA9x", R"("\233x")"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(quoteText(text), shown) << shown;
  // The quote that needs escaping is the delimiter in use, so quoteChar escapes ' and leaves "
  // alone, the reverse of quoteText.
  EXPECT_EQ(quoteChar('x'), "'x'");
  EXPECT_EQ(quoteChar('\''), R"('\'')");
  EXPECT_EQ(quoteChar('"'), R"('"')");
  EXPECT_EQ(quoteChar(0xE9), R"('\233')");
  EXPECT_EQ(quoteChar('\n'), R"('\n')");
}

TEST(EscapedTextTest, ControlCharactersForTheTerminal) {
  // Backslashes and quotes pass through unescaped. The explicit length 10 keeps the text from
  // ending at its embedded NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A. Sum \\ \"x\"", R"(A. Sum \ "x")"},
      {"\xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0 \xE4\xB8\xAD",
       "\xD0\x97\xD0\xB0\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0 \xE4\xB8\xAD"},
      {"\x1b]0;owned\x07name\x1b[2J", R"(\x1b]0;owned\x07name\x1b[2J)"},
      {std::string("a\0b\tc\nd\re\x7f", 10), R"(a\x00b\x09c\x0ad\x0de\x7f)"},
      {"\xC2\x9B"
       "31m \xC2\x85 \xC2\xA0",
       "\\u009b31m \\u0085 \xC2\xA0"},
      {"cut \xff\xC3", R"(cut \xff\xc3)"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(escapeControlCharacters(text), shown) << shown;
}

TEST(EscapedTextTest, InvisibleAndFormatCharactersForTheTerminal) {
  for (const auto& [c, text] : test_support::invisibleCharacters()) {
    char hex[16];
    // Code points above U+FFFF need the eight-digit form.
    std::snprintf(hex, sizeof hex, c > 0xFFFF ? "\\U%08x" : "\\u%04x", static_cast<unsigned>(c));
    EXPECT_EQ(escapeControlCharacters("a" + text + "b"), "a" + std::string(hex) + "b") << hex;
  }
  // U+2027 directly precedes the escaped U+2028 and must stay as it is.
  EXPECT_EQ(escapeControlCharacters("abc\u202Egpj.exe \u2028 \u00ad \u2027"),
            "abc\\u202egpj.exe \\u2028 \\u00ad \u2027");
}

}  // namespace
}  // namespace velmo::util
