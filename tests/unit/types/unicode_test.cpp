/*
 * Checks the classification of single code points and the UTF-8 helpers for trimming, lower
 * casing, validating, decoding and encoding. Malformed bytes meet two treatments: validation
 * reports an offset, while trimming and lower casing keep the bad byte and decoding hands it back
 * marked invalid.
 */
#include "velmo/types/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/invisible_characters.h"

namespace velmo::types {
namespace {

TEST(UnicodeTest, InvisibleAndFormatCharactersAreIcusSet) {
  for (const auto& [c, text] : test_support::invisibleCharacters()) {
    EXPECT_TRUE(isIgnorableOrFormat(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Format characters that are not default-ignorable, and the reverse.
  for (char32_t c : {0x0600u, 0x06DDu, 0x110BDu, 0x00ADu, 0xFEFFu, 0x2065u, 0x1D17Au}) {
    EXPECT_TRUE(isIgnorableOrFormat(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Letters, spaces, punctuation, controls and separators are others' to judge.
  for (char32_t c : {0x41u, 0xE9u, 0x1100u, 0x3131u, 0x20u, 0xA0u, 0x3000u, 0x2027u, 0x2028u, 0x09u,
                     0x9Bu, 0x1D172u, 0xE1000u, 0x10FFFFu}) {
    EXPECT_FALSE(isIgnorableOrFormat(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeTest, WhiteSpaceIsAFixedSet) {
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                     0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(isWhiteSpace(c)) << static_cast<unsigned>(c);
  }
  // U+0085, U+2028 and U+2029 have Unicode's White_Space property but are outside this set, so
  // trimming leaves them in place.
  for (char32_t c : {0x08, 0x0E, 0x1F, 0x85, 0x180E, 0x200B, 0x2028, 0x2029, 0xFEFF, 0x41}) {
    EXPECT_FALSE(isWhiteSpace(c)) << static_cast<unsigned>(c);
  }
  // Trimming goes by whole characters: C2 A0 is U+00A0 and E3 80 80 is U+3000. The space between a
  // and b stays.
  EXPECT_EQ(trimWhiteSpace("\xC2\xA0\t a b \xE3\x80\x80\n"), "a b");
  EXPECT_EQ(trimWhiteSpace("\xC2\x85x\xEF\xBB\xBF"), "\xC2\x85x\xEF\xBB\xBF");
  EXPECT_EQ(trimWhiteSpace(" \xFF "), "\xFF");
  EXPECT_EQ(trimWhiteSpace("   "), "");
}

// Each character maps to a single one: U+0130 gives a plain i, without the combining dot of full
// case mapping. The byte length can shrink, here from two to one, so offsets into the original do
// not carry over.
TEST(UnicodeTest, SimpleLowerCasing) {
  EXPECT_EQ(toLowerSimple("ASCII Text"), "ascii text");
  EXPECT_EQ(toLowerSimple("\xC3\x89t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");    // Été
  EXPECT_EQ(toLowerSimple("\xC4\xB0"), "i");                             // U+0130
  EXPECT_EQ(toLowerSimple("\xCE\xA3\xE1\xBA\x9E"), "\xCF\x83\xC3\x9F");  // Σẞ
  // The literal is split because a hex escape swallows all hex digits that follow, and the 1 would
  // join \xAD.
  EXPECT_EQ(toLowerSimple("\xE4\xB8\xAD"
                          "1"),
            "\xE4\xB8\xAD"
            "1");  // no lower case
  EXPECT_EQ(toLowerSimple("A\xFF"
                          "B"),
            "a\xFF"
            "b");  // invalid byte kept
}

TEST(UnicodeTest, StrictDecodingStopsAtTheOffendingByte) {
  // A byte that cannot start a sequence is reported itself (C0, F5, 80). Otherwise it is the byte
  // that rules the sequence out, such as A0 after ED, which would begin a surrogate. For a
  // sequence cut off by the end, a E2 82 gives 2, the last byte present, not 3.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
      {"", std::nullopt},
      {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", std::nullopt},
      {"\xEF\xBB\xBF", std::nullopt},
      {"a\xFF", 1},
      {"a\xE2\x82", 2},
      {"\xE2\x41", 1},
      {"\xC0\x80", 0},
      {"\xED\xA0\x80", 1},
      {"\xE0\x80\x80", 1},
      {"\xF4\x90\x80\x80", 1},
      {"\xF5\x80", 0},
      {"\x80", 0},
  };
  for (const auto& [bytes, offset] : cases) EXPECT_EQ(findInvalidUtf8(bytes), offset) << bytes;
}

TEST(UnicodeTest, DecodingAndEncodingAgree) {
  std::string text;
  for (char32_t c : {U'a', U'\u00e9', U'\u4e2d', U'\U0001F600', U'\U0010FFFF'}) appendUtf8(text, c);
  std::u32string back;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decodeUtf8At(text, pos);
    EXPECT_TRUE(c.valid);
    back += c.codePoint;
    pos += c.length;
  }
  EXPECT_EQ(back, U"a\u00e9\u4e2d\U0001F600\U0010FFFF");
  // E9 announces three bytes but x cannot continue it. The result is the byte's own value with
  // length 1, so a loop moves on to x; the valid flag alone tells this from a real U+00E9.
  const DecodedChar invalid = decodeUtf8At("\xE9x", 0);
  EXPECT_FALSE(invalid.valid);
  EXPECT_EQ(invalid.codePoint, 0xE9u);
  EXPECT_EQ(invalid.length, 1u);
}

}  // namespace
}  // namespace velmo::types
