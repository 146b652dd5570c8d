/*
 * Tests the comparison of a program's output with the expected one, from whole outputs down to
 * lines and single tokens. Four tables of cases run through one parameterized test: line handling,
 * the form of numbers, very long numbers, and values too close for doubles. A result is either
 * success or a message about the first difference found. Two plain tests at the end call the inner
 * levels directly and run a large output.
 */
#include "velmo/sample_tests/output_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "printers.h"

namespace velmo::sample_tests {
namespace {

// One row of the tables below. The row order matters to the reader of a message: expected comes
// first and is the side whose line and token counts are reported.
struct Case {
  // Serves as the test's name through the lambda after each table, so it has to be unique within
  // the table and free of spaces and hyphens.
  const char* name;
  // The limit is inclusive: 0.5 and 0.25 match at 0.25 but not at 0.2. Identical tokens match
  // before it is consulted, so "1.0" equals "1.0" even at -1, while "1.0" and "1" then differ.
  double tolerance;
  std::string expected;
  std::string actual;
  /// Empty for Success.
  std::string message;
};

// Without this GoogleTest would show a failing row as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompareTestOutputTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareTestOutputTest, GivesTheFirstDifference) {
  const Case& c = GetParam();
  ComparisonResult result = compareTestOutput(c.tolerance, c.expected, c.actual);
  if (c.message.empty()) {
    // The message is streamed so that an unexpected difference shows its place in the test log.
    EXPECT_EQ(result, ComparisonResult::success()) << result.message;
  } else {
    // Compares the whole message, so the wording and the positions counted from 1 are part of what
    // is tested.
    EXPECT_EQ(result, ComparisonResult::error(c.message));
  }
}

// The tolerance for rows that do not test the tolerance itself. With it 0.1 and 0.1000011 differ,
// being 0.0000011 apart. It applies when both tokens are plain decimal numbers, which need digits
// on both sides of a point and after an e: ".5", "1.", "1e", "0x10" and "inf" are compared as
// text.
constexpr double kTol = 1e-6;

// Lines: stripping, line ends, counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompareTestOutputTest,
    ::testing::Values(
        Case{"both_empty", kTol, "", "", ""},
        Case{"white_space_only", kTol, " \n\t\r\n", "\n\n", ""},
        Case{"empty_expected_one_token", kTol, "", "5", "Expected 0 line(s)"},
        Case{"trailing_line_feed_and_spaces", kTol, "1 2\n3", "\n\n1 2\n3  \n\n", ""},
        Case{"crlf_against_lf", kTol, "1 2\n3\n", "1 2\r\n3\r\n", ""},
        Case{"tabs_and_runs_of_spaces", kTol, "1 2 3", "1\t\t2    3", ""},
        Case{"unicode_white_space_separates", kTol, "a b", "a\u00A0b\u3000", ""},
        Case{"next_line_is_no_white_space", kTol, "a b", "a\u0085b",
             "Line 1: Token 1: Expected a, found a\u0085b"},
        Case{"one_line_more_in_actual", kTol, "1\n2\n3", "1\n2\n3\n4", "Expected 3 line(s)"},
        Case{"one_line_less_in_actual", kTol, "1\n2\n3", "1\n2", "Expected 3 line(s)"},
        Case{"empty_middle_line", kTol, "1\n\n2", "1\n2", "Line 2: Expected 0 token(s)"},
        Case{"first_difference_wins_over_counts", kTol, "1\n2", "0\n2\n3",
             "Line 1: Token 1: Expected 1, found 0"},
        Case{"wrong_token_in_third_line", kTol, "a\nb\nc 5", "a\nb\nc 6",
             "Line 3: Token 2: Expected 5, found 6"},
        Case{"token_missing", kTol, "1\n1 2 3", "1\n1 2", "Line 2: Expected 3 token(s)"},
        Case{"token_extra", kTol, "1 2", "1 2 3", "Line 1: Expected 2 token(s)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tokens: the number grammar and the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CompareTestOutputTest,
    ::testing::Values(
        Case{"equal_forms_1_0", 0, "1.0", "1", ""}, Case{"negative_zero", 0, "-0", "0", ""},
        Case{"plus_sign", 0, "+5", "5", ""}, Case{"exponent", 0, "1e3", "1000", ""},
        Case{"exponent_upper_signed", 0, "1E+3", "1000", ""},
        Case{"just_outside", kTol, "0.1", "0.1000011",
             "Line 1: Token 1: Expected 0.1, found 0.1000011"},
        Case{"tolerance_edge_inclusive", 0.25, "0.5", "0.25", ""},
        Case{"tolerance_edge_other_side", 0.5, "1", "1.5", ""},
        Case{"beyond_tolerance", 0.2, "0.5", "0.25", "Line 1: Token 1: Expected 0.5, found 0.25"},
        Case{"case_matters", kTol, "YES", "yes", "Line 1: Token 1: Expected YES, found yes"},
        Case{"leading_point", kTol, ".5", "0.5", "Line 1: Token 1: Expected .5, found 0.5"},
        Case{"trailing_point", kTol, "1.", "1", "Line 1: Token 1: Expected 1., found 1"},
        Case{"hexadecimal", kTol, "0x10", "16", "Line 1: Token 1: Expected 0x10, found 16"},
        Case{"exponent_without_digits", kTol, "1e", "1", "Line 1: Token 1: Expected 1e, found 1"},
        Case{"words_nan_inf", kTol, "inf", "1e999", "Line 1: Token 1: Expected inf, found 1e999"},
        Case{"identical_non_numbers", kTol, "nan", "nan", ""},
        Case{"negative_tolerance_identical", -1, "1.0", "1.0", ""},
        Case{"negative_tolerance_equal_value", -1, "1.0", "1",
             "Line 1: Token 1: Expected 1.0, found 1"},
        Case{"arabic_indic_digits", kTol, "\u0661", "1",
             "Line 1: Token 1: Expected \u0661, found 1"},
        Case{"thousands_separator", kTol, "1,000", "1000",
             "Line 1: Token 1: Expected 1,000, found 1000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds numbers too long to type out. 1 followed by 400 zeros is past the largest double, so it
// and its double, 2 followed by 400 zeros, would both read as infinity, yet they must differ. In
// the same way 1e400 and 10e399 must be equal because their values are, not because both overflow.
std::string digits(std::size_t count, char digit) { return std::string(count, digit); }

// Long digit strings read as the nearest double, not as an overflowed quotient.
INSTANTIATE_TEST_SUITE_P(
    LongNumbers, CompareTestOutputTest,
    ::testing::Values(
        Case{"long_fraction_equals_short", kTol, "0.1", "0.1" + digits(400, '0'), ""},
        Case{"long_fraction_within_tolerance", kTol, "0.5", "0.4" + digits(400, '9'), ""},
        Case{"huge_integer_same_value", kTol, "1" + digits(400, '0'), "1" + digits(400, '0') + ".0",
             ""},
        Case{"huge_exponent_same_value", kTol, "1e400", "10e399", ""},
        Case{"exponents_past_any_integer_type_differ", kTol, "1e10000000000000000000",
             "1e20000000000000000000",
             "Line 1: Token 1: Expected 1e10000000000000000000, found 1e20000000000000000000"},
        Case{"long_exponents_of_one_value", kTol, "1e100000000000000000000000",
             "0.01e100000000000000000000002", ""},
        Case{"long_exponent_against_its_digits", kTol, "123e99999999999999999999999999",
             "1.23e100000000000000000000000001", ""},
        Case{"long_negative_exponents_differ_only_in_sign", kTol, "-1e-10000000000000000000",
             "-1e-20000000000000000000", ""},
        Case{"huge_integers_differ", kTol, "1" + digits(400, '0'), "2" + digits(400, '0'),
             "Line 1: Token 1: Expected 1" + digits(400, '0') + ", found 2" + digits(400, '0')},
        Case{"huge_of_opposite_sign", kTol, "1e400", "-1e400",
             "Line 1: Token 1: Expected 1e400, found -1e400"},
        Case{"tiny_numbers", kTol, "1e-400", "0", ""},
        Case{"huge_exponent_value_nan_tolerance", std::nan(""), "1e400", "10e399",
             "Line 1: Token 1: Expected 1e400, found 10e399"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers whose doubles coincide or sit at the tolerance's edge are decided on
// their exact values; the tolerance is the decimal it was written as.
INSTANTIATE_TEST_SUITE_P(
    ExactValues, CompareTestOutputTest,
    ::testing::Values(
        Case{"integers_that_round_alike", kTol, "123456789012345679", "123456789012345678",
             "Line 1: Token 1: Expected 123456789012345679, found 123456789012345678"},
        Case{"negative_integers_that_round_alike", kTol, "-123456789012345679",
             "-123456789012345678",
             "Line 1: Token 1: Expected -123456789012345679, found -123456789012345678"},
        Case{"integers_one_apart_within_one", 1, "123456789012345679", "123456789012345678", ""},
        Case{"past_2_53_beyond_half", 0.5, "9007199254740993", "9007199254740992",
             "Line 1: Token 1: Expected 9007199254740993, found 9007199254740992"},
        Case{"past_2_53_same_value_other_form", 0, "9007199254740993", "9007199254740993.000", ""},
        Case{"fractions_past_17_digits_tolerance_0", 0, "0.12345678901234567890",
             "0.12345678901234567891",
             "Line 1: Token 1: Expected 0.12345678901234567890, found 0.12345678901234567891"},
        Case{"fractions_past_17_digits_within", 1e-9, "0.12345678901234567890",
             "0.12345678901234567891", ""},
        Case{"exactly_the_tolerance", 1e-9, "0.000000002", "0.000000001", ""},
        Case{"just_past_the_tolerance", 1e-9, "0.0000000020000000000000000001", "0.000000001",
             "Line 1: Token 1: Expected 0.0000000020000000000000000001, found 0.000000001"},
        Case{"tolerance_read_as_its_decimal", 0.3, "0.3", "0", ""},
        Case{"past_the_decimal_tolerance", 0.3, "0.30000000000000001", "0",
             "Line 1: Token 1: Expected 0.30000000000000001, found 0"},
        Case{"tiny_numbers_tolerance_0", 0, "1e-400", "0",
             "Line 1: Token 1: Expected 1e-400, found 0"},
        Case{"tiny_difference_under_tiny_tolerance", 5e-324, "5e-1000000000", "0", ""},
        Case{"long_exponents_differ_tolerance_0", 0, "1e-10000000000000000000",
             "2e-10000000000000000000",
             "Line 1: Token 1: Expected 1e-10000000000000000000, found 2e-10000000000000000000"},
        Case{"long_exponents_same_value_tolerance_0", 0, "1e-10000000000000000000",
             "0.1e-9999999999999999999", ""},
        Case{"infinite_tolerance", std::numeric_limits<double>::infinity(), "123456789012345679",
             "1", ""},
        Case{"second_of_two_numbers", kTol, "1 123456789012345679", "1.0 123456789012345678",
             "Line 1: Token 2: Expected 123456789012345679, found 123456789012345678"}),
    [](const auto& info) { return std::string(info.param.name); });

// The message grows by one prefix a level: compareTokens says what was expected and found,
// compareLine puts the token's position before it, and compareTestOutput adds the line.
TEST(CompareLineTest, ReportsTokenPositionsWithoutLinePrefix) {
  EXPECT_EQ(compareLine(0, "a b c", "a b d"),
            ComparisonResult::error("Token 3: Expected c, found d"));
  // The carriage return counts as white space, so a line cut from CR LF text needs no clean-up
  // first.
  EXPECT_EQ(compareLine(0, "a b c", " a  b c\r"), ComparisonResult::success());
  EXPECT_EQ(compareTokens(0, "x", "y"), ComparisonResult::error("Expected x, found y"));
}

TEST(CompareTestOutputTest, ComparesLargeOutputsInOnePass) {
  // 200,000 lines; the difference sits in the last one, so every line is walked.
  std::string expected;
  for (int i = 0; i < 200000; ++i) expected += std::to_string(i) + " 0.5 word\n";
  std::string actual = expected;
  // The last character is the line feed and the one before it is the d of the final "word", which
  // turns into "worx".
  actual[actual.size() - 2] = 'x';
  // Equal outputs have no early way out through a difference, so this covers the full length as
  // well.
  EXPECT_EQ(compareTestOutput(kTol, expected, expected), ComparisonResult::success());
  EXPECT_EQ(compareTestOutput(kTol, expected, actual),
            ComparisonResult::error("Line 200000: Token 3: Expected word, found worx"));
}

}  // namespace
}  // namespace velmo::sample_tests
