/*
 * Checks how option values are read from text and written back, for booleans, 64-bit integers,
 * doubles, lists and plain text. Most tests run a table through fromString or toString, where an
 * absent result means the text was refused. Numbers share a syntax with blanks, parentheses and
 * prefixes, but differ at the limits: an integer out of range is refused, while a double becomes
 * infinite or zero. Lists split at commas and hand each trimmed piece to the element type.
 */
#include "velmo/types/option.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velmo::types {
namespace {

using Int = std::int64_t;
constexpr Int kMin = std::numeric_limits<Int>::min();
constexpr Int kMax = std::numeric_limits<Int>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One text and what reading it must give; nullopt stands for a refused text, which keeps it
// distinct from values such as 0 or false.
template <typename T>
struct ReadCase {
  std::string text;
  std::optional<T> expected;
};

TEST(BoolOptionTest, WordsInAnyCase) {
  // Letter case is ignored, but blanks are not trimmed, so " yes" and "yes\n" are refused. Of the
  // numbers, just "1" and "0" count.
  const std::vector<ReadCase<bool>> cases = {
      {"YES", true},
      {"Yes", true},
      {"TRUE", true},
      {"Enabled", true},
      {"ON", true},
      {"1", true},
      {"NO", false},
      {"Off", false},
      {"DISABLED", false},
      {"0", false},
      {"false", false},
      // U+0130 lower-cases to i by the simple mapping.
      {"d\xC4\xB0sabled", false},
      {" yes", std::nullopt},
      {"yes ", std::nullopt},
      {"y", std::nullopt},
      {"t", std::nullopt},
      {"2", std::nullopt},
      {"01", std::nullopt},
      {"", std::nullopt},
      {"yes\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Option<bool>::fromString(c.text), c.expected) << c.text;
  EXPECT_EQ(Option<bool>::toString(true), "yes");
  EXPECT_EQ(Option<bool>::toString(false), "no");
}

TEST(IntOptionTest, NumberSyntax) {
  // Blanks and nested parentheses may surround a number, and a minus may stand apart from its
  // digits, but not before a parenthesis: "(-42)" reads, "-(42)" does not. A leading zero does not
  // mean octal, so "010" is 10. The no-break and ideographic spaces count as blanks; a byte order
  // mark does not. Some literals are split in two because a hex escape would otherwise swallow the
  // digits 42 after it.
  const std::vector<ReadCase<Int>> cases = {
      {" 42 ", 42},
      {"(42)", 42},
      {"((42))", 42},
      {"0x2A", 42},
      {"0X2a", 42},
      {"0o52", 42},
      {"042", 42},
      {"010", 10},
      {"( - 42 )", -42},
      {"- 42", -42},
      {"(-42)", -42},
      {"\xC2\xA0"
       "42\xE3\x80\x80",
       42},
      {"\t( \n7 )\r", 7},
      {"0", 0},
      {"-0", 0},
      {"+42", std::nullopt},
      {"-(42)", std::nullopt},
      {"--42", std::nullopt},
      {"42abc", std::nullopt},
      {"4 2", std::nullopt},
      {"42.0", std::nullopt},
      {"4.2e1", std::nullopt},
      {"1e3", std::nullopt},
      {"0x", std::nullopt},
      {"(42", std::nullopt},
      {"42)", std::nullopt},
      {"0b101", std::nullopt},
      {"0o8", std::nullopt},
      {"", std::nullopt},
      {"Infinity", std::nullopt},
      {"NaN", std::nullopt},
      {"\xEF\xBB\xBF"
       "42",
       std::nullopt},
      {"\xC2\x85"
       "42",
       std::nullopt},
      {"\xD9\xA4\xD9\xA2", std::nullopt},
      {"-9223372036854775808", kMin},
      {"9223372036854775807", kMax},
      {"0x7fffffffffffffff", kMax},
      {"-0x8000000000000000", kMin},
      // Out of range reads as absent instead of wrapping around.
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"0x10000000000000000", std::nullopt},
      {"0o1000000000000000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Option<Int>::fromString(c.text), c.expected) << c.text;
}

TEST(IntOptionTest, WritesPlainDecimal) {
  // kMin matters here: its magnitude, 9223372036854775808, does not fit as a positive value, so
  // negating first and then writing or reading the digits would overflow.
  for (Int value : {Int{0}, Int{42}, Int{-42}, kMin, kMax}) {
    EXPECT_EQ(Option<Int>::fromString(Option<Int>::toString(value)), value);
  }
  EXPECT_EQ(Option<Int>::toString(kMin), "-9223372036854775808");
  EXPECT_EQ(Option<Int>::toString(-7), "-7");
}

TEST(DoubleOptionTest, Reading) {
  // Exponents work for decimals only: in "0x1e5" the e is a digit, giving 256 + 224 + 5 = 485.
  // Results are rounded to the nearest double, ties to even, so 0x20000000000001, which is 2^53 +
  // 1, becomes 9007199254740992. The two texts near 2.47e-324 lie just above and just below half
  // the smallest double, so one rounds up to it and the other down to zero.
  const std::vector<ReadCase<double>> cases = {
      {"1", 1.0},
      {"1.0", 1.0},
      {"1e0", 1.0},
      {"1E0", 1.0},
      {"10e-1", 1.0},
      {"0x1", 1.0},
      {" (1.0) ", 1.0},
      {"1.5e+3", 1500.0},
      {"0x1e5", 485.0},
      {"0o17", 15.0},
      {"-2.5", -2.5},
      {"Infinity", kInf},
      {"-Infinity", -kInf},
      {"0.1", 0.1},
      {"00.50", 0.5},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"1e99999999999999999999999999", kInf},
      {"1e-99999999999999999999999999", 0.0},
      {"0e99999999999999999999999999", 0.0},
      {"0.000e-5", 0.0},
      {"0x1fffffffffffff", 9007199254740991.0},
      {"0x20000000000001", 9007199254740992.0},
      {"0o377777777777777777", 9007199254740991.0},
      {"1e23", 1e23},
      {"2.4703282292062328e-324", 5e-324},
      {"2.4703282292062327e-324", 0.0},
      {"1.7976931348623159e308", kInf},
      {"17976931348623158e292", 1.7976931348623157e308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"+1.0", std::nullopt},
      {"infinity", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {".5", std::nullopt},
      {"5.", std::nullopt},
      {"1.e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1,5", std::nullopt},
      {"0x1.8", std::nullopt},
      {"0x1p4", std::nullopt},
      {"--1", std::nullopt},
      {"", std::nullopt},
      {"1 .5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Option<double>::fromString(c.text), c.expected) << c.text;

  const std::optional<double> negativeZero = Option<double>::fromString("-1e-400");
  ASSERT_TRUE(negativeZero);
  EXPECT_EQ(*negativeZero, 0.0);
  // -0.0 compares equal to 0.0, so the sign has to be checked on its own.
  EXPECT_TRUE(std::signbit(*negativeZero));
  EXPECT_TRUE(std::signbit(*Option<double>::fromString("-0")));
  // NaN is not equal to itself, so these texts cannot be part of the table above.
  for (std::string_view nan : {"NaN", "-NaN", "( NaN )"}) {
    const std::optional<double> value = Option<double>::fromString(nan);
    ASSERT_TRUE(value) << nan;
    EXPECT_TRUE(std::isnan(*value)) << nan;
  }
}

struct WriteCase {
  double value;
  std::string text;
};

TEST(DoubleOptionTest, WritesShortestDigits) {
  // Magnitudes from 0.1 up to but not including 1e7 are written plainly and others with an
  // exponent, except zero: 9999999.0 stays, while 1.0e7 and 9.9e-2 change form. At least one digit
  // follows the point. NaN can stand in this table because the texts are compared, and it is
  // written without a sign.
  const std::vector<WriteCase> cases = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {1234567.5, "1234567.5"},
      {0.01, "1.0e-2"},
      {1.0e-2, "1.0e-2"},
      {5.0e-2, "5.0e-2"},
      {0.000001, "1.0e-6"},
      {1.0e7, "1.0e7"},
      {12345678.9, "1.23456789e7"},
      {9999999.0, "9999999.0"},
      {0.099, "9.9e-2"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.5, "-1.5"},
      {0.3, "0.3"},
      {2.0 / 3.0, "0.6666666666666666"},
      {123.456, "123.456"},
      {5e-324, "5.0e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {9007199254740992.0, "9.007199254740992e15"},
      // 1e23 lies exactly on the midpoint below its double, which is
      // therefore written with more digits.
      {1e23, "9.999999999999999e22"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(Option<double>::toString(c.value), c.text) << c.text;
}

TEST(DoubleOptionTest, EveryWrittenFormReadsBack) {
  std::vector<double> values = {
      5e-324,   1e-310, 2.5e-308, 1e-7, 0.1,       0.2,        0.3,
      1.0 / 3,  0.5,    1,        9.5,  1e7 - 0.5, 1e7,        1e15,
      1e16,     1e21,   1e22,     1e23, 8.41e21,   5e-324 * 3, 1.7976931348623157e308,
      4.35e-320};
  // A spread of magnitudes and mantissas, powers of two (narrow gap below) included.
  double v = 1e-300;
  // Grows from 1e-300 to roughly 1e14 in uneven steps, which gives mantissas with many digits.
  for (int i = 0; i < 200; ++i, v *= 37.77) values.push_back(v);
  // Starts among the subnormal numbers and ends at 2^1023, the largest power of two a double can
  // hold.
  for (int e = -1070; e < 1024; e += 13) values.push_back(std::ldexp(1.0, e));
  for (double value : values) {
    for (double signed_value : {value, -value}) {
      const std::string text = Option<double>::toString(signed_value);
      const std::optional<double> back = Option<double>::fromString(text);
      ASSERT_TRUE(back) << text;
      // An exact comparison on purpose: the shortest text must still lead back to the very same
      // double.
      EXPECT_EQ(*back, signed_value) << text;
    }
  }
}

TEST(ListOptionTest, TextLists) {
  using Texts = std::vector<std::string>;
  // Splitting comes first and trimming second, so there is one more text than there are commas: an
  // empty input gives one empty text and ",," gives three. Blanks inside a text stay. The last two
  // rows hold characters that are not trimmed, such as U+0085, U+2028 and U+180E.
  const std::vector<ReadCase<Texts>> cases = {
      {"", Texts{""}},
      {",,", Texts{"", "", ""}},
      {" a , b ", Texts{"a", "b"}},
      {"a,b,", Texts{"a", "b", ""}},
      {"a, b c", Texts{"a", "b c"}},
      {"-O2,\n-Wall\n", Texts{"-O2", "-Wall"}},
      {"\xC2\xA0x\xE3\x80\x80,\xE2\x80\x8Ay", Texts{"x", "y"}},
      {"\xC2\x85x,\xEF\xBB\xBFy", Texts{"\xC2\x85x", "\xEF\xBB\xBFy"}},
      {"\xE2\x80\xA8x\xE1\xA0\x8E", Texts{"\xE2\x80\xA8x\xE1\xA0\x8E"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Option<Texts>::fromString(c.text), c.expected) << c.text;

  EXPECT_EQ(Option<Texts>::toString({}), "");
  // An empty list does not survive a round trip: it is written as an empty text, which reads back
  // as a list holding one empty text.
  EXPECT_EQ(Option<Texts>::fromString(Option<Texts>::toString({})), Texts{""});
  // Commas and blanks inside an element are not escaped, so these two texts read back as three.
  EXPECT_EQ(Option<Texts>::toString({"a,b", " c"}), "a,b, c");
  EXPECT_EQ(Option<Texts>::fromString("a,b, c"), (Texts{"a", "b", "c"}));
}

TEST(ListOptionTest, ListsOfOtherTypesFailAsAWhole) {
  using Ints = std::vector<Int>;
  // The empty input is one empty piece, which is not a number, so the whole list is refused
  // instead of being read as empty.
  EXPECT_EQ(Option<Ints>::fromString(""), std::nullopt);
  EXPECT_EQ(Option<Ints>::fromString("1, 2,3"), (Ints{1, 2, 3}));
  EXPECT_EQ(Option<Ints>::fromString("1,,2"), std::nullopt);
  EXPECT_EQ(Option<Ints>::fromString("1,x"), std::nullopt);
  // The list trims each piece before the element type sees it; the boolean reader alone would
  // refuse "YES " with its blank.
  EXPECT_EQ(Option<std::vector<bool>>::fromString("YES , no"), (std::vector<bool>{true, false}));
  EXPECT_EQ(Option<Ints>::toString({1, -2}), "1,-2");
}

TEST(TextOptionTest, TextsAreKeptExactly) {
  // No trimming, case change or expansion takes place, so even "%(x)s" comes back unchanged.
  for (std::string text : {"", " padded ", "Mixed Case", "a\nb", "%(x)s"}) {
    EXPECT_EQ(Option<std::string>::fromString(text), text);
    EXPECT_EQ(Option<std::string>::toString(text), text);
  }
}

}  // namespace
}  // namespace velmo::types
