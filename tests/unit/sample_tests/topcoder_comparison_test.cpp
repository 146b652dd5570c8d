/*
 * Checks how an expected and a returned value, both given as text, are compared under a type, a
 * list depth and a precision. One parameterized test runs three tables: single values, lists, and
 * inputs that cannot be compared. A row passes when the message matches exactly, so the tables
 * also fix the wording and which fault is named first. A separate test covers the quoting of text.
 */
#include "velmo/sample_tests/topcoder_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velmo::sample_tests {
namespace {

using types::TopcoderType;

struct Case {
  const char* name;
  TopcoderType type;
  // 0 is a single value, 1 a list, 2 a list of lists. The tables use depths up to 3 and expect -1
  // and 4 to be refused.
  std::int64_t dimension;
  // Largest difference at which two doubles still match: 0.5 and 0.25 match at 0.25 and differ at
  // 0.2. With -1 even two equal values differ.
  double precision;
  std::string expected;
  std::string returned;
  /// Empty when the values match.
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompareTopcoderValuesTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareTopcoderValuesTest, GivesTheMessage) {
  const Case& c = GetParam();
  types::TopcoderValue value{"method", c.type, c.dimension};
  std::optional<std::string> message =
      compareTopcoderValues(value, c.precision, c.expected, c.returned);
  EXPECT_EQ(message.value_or(""), c.message);
}

constexpr TopcoderType kInt = TopcoderType::TCInt;
constexpr TopcoderType kLong = TopcoderType::TCLong;
constexpr TopcoderType kDouble = TopcoderType::TCDouble;
constexpr TopcoderType kString = TopcoderType::TCString;

// A token ends at a brace, so {5} read as a single value gives an empty token and a mismatch, not
// a read error. 1e999 and 2e999 both become infinity, and their difference is NaN, which no
// precision covers.
INSTANTIATE_TEST_SUITE_P(
    Scalars, CompareTopcoderValuesTest,
    ::testing::Values(
        Case{"white_space_around_value", kInt, 0, 0, " 7\n", "\n\t7  ", ""},
        Case{"second_value_ignored", kInt, 0, 0, "7", "7\n8", ""},
        Case{"leading_zero_differs", kInt, 0, 0, "7", "07", "Expected \"7\", got \"07\""},
        Case{"long_as_written", kLong, 0, 0, "1000", "1e3", "Expected \"1000\", got \"1e3\""},
        Case{"empty_token_is_a_mismatch", kInt, 0, 0, "5", "{5}", "Expected \"5\", got \"\""},
        Case{"string_case", kString, 0, 0, "\"Ab\"", "\"ab\"", "Expected \"Ab\", got \"ab\""},
        Case{"string_inner_blanks", kString, 0, 0, "\"a b\"", "\"a  b\"",
             "Expected \"a b\", got \"a  b\""},
        Case{"double_at_precision", kDouble, 0, 0.25, "0.5", "0.25", ""},
        Case{"double_beyond_precision", kDouble, 0, 0.2, "0.5", "0.25", "Expected 0.5, got 0.25"},
        Case{"double_forms", kDouble, 0, 0, "1.50", "1.5", ""},
        Case{"double_negative_precision", kDouble, 0, -1, "1.50", "1.5", "Expected 1.5, got 1.5"},
        Case{"double_shortest_form", kDouble, 0, 1e-9, "0.05", "0.0500001",
             "Expected 5.0e-2, got 5.00001e-2"},
        Case{"double_fixed_and_scientific", kDouble, 0, 0, "100", "12345678.9",
             "Expected 100.0, got 1.23456789e7"},
        Case{"double_infinities_differ", kDouble, 0, 1, "1e999", "2e999",
             "Expected Infinity, got Infinity"},
        Case{"double_negative_zero", kDouble, 0, -1, "-0", "-0.25", "Expected -0.0, got -0.25"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lengths are compared before elements, so {1,2,3} against {9,2} reports the lengths and not the
// 9. Positions count from 1, and each level of nesting puts one more "Elements n differ" in front
// of the innermost message.
INSTANTIATE_TEST_SUITE_P(
    Lists, CompareTopcoderValuesTest,
    ::testing::Values(
        Case{"equal_lists", kInt, 1, 0, "{1,2,3}", "{ 1, 2, 3 }", ""},
        Case{"lengths_before_elements", kInt, 1, 0, "{1,2,3}", "{9,2}",
             "Different list lengths: expected 3 got 2"},
        Case{"first_difference_only", kInt, 1, 0, "{1,2,3}", "{9,2,9}",
             "Elements 1 differ: Expected \"1\", got \"9\""},
        Case{"empty_lists", kString, 1, 0, "{}", "{}", ""},
        Case{"empty_against_one", kString, 1, 0, "{}", "{\"a\"}",
             "Different list lengths: expected 0 got 1"},
        Case{"doubles_in_list", kDouble, 1, 1e-9, "{0.5, 0.05}", "{0.5,0.06}",
             "Elements 2 differ: Expected 5.0e-2, got 6.0e-2"},
        Case{"rows_element", kInt, 2, 0, "{{1},{2,3}}", "{{1},{2,4}}",
             "Elements 2 differ: Elements 2 differ: Expected \"3\", got \"4\""},
        Case{"rows_length", kInt, 2, 0, "{{1},{2,3}}", "{{1},{2}}",
             "Elements 2 differ: Different list lengths: expected 2 got 1"},
        Case{"three_levels", kString, 3, 0, "{{{\"a\"}}}", "{{{\"b\"}}}",
             "Elements 1 differ: Elements 1 differ: Elements 1 differ: Expected \"a\", got \"b\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the checks shows here: depth 4 is refused although both texts are empty, and when
// neither text can be read the expected one is named. In the last row the outer brace is read and
// the 1 stands where an inner list must open.
INSTANTIATE_TEST_SUITE_P(
    Failures, CompareTopcoderValuesTest,
    ::testing::Values(
        Case{"dimension_too_high", kInt, 4, 0, "", "", "Dimension of return value is too high"},
        Case{"negative_dimension", kInt, -1, 0, "1", "1", "Dimension of return value is too high"},
        Case{"both_unreadable", kInt, 1, 0, "", "x",
             "Couldn't parse expected value: Unexpected end of file"},
        Case{"returned_empty", kDouble, 0, 0, "1", "",
             "Couldn't parse returned value: input does not start with a digit"},
        Case{"returned_wrong_shape", kInt, 2, 0, "{{1}}", "{1}",
             "Couldn't parse returned value: Expected char {but found 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuotedTextTest, EscapesLikeTheMessagesShowThem) {
  struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain ~text", "\"plain ~text\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\a\b\t\n\v\f\r", "\"\\a\\b\\t\\n\\v\\f\\r\""},
      {std::string("\0\x01\x1f", 3), "\"\\NUL\\SOH\\US\""},
      {"\x0eH\x0eI", "\"\\SO\\&H\\SOI\""},
      {"\x7f", "\"\\DEL\""},
      {"\u00e91\u00e9x", "\"\\233\\&1\\233x\""},
      {"\U0001F600", "\"\\128512\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedText(c.text), c.quoted);
}

}  // namespace
}  // namespace velmo::sample_tests
