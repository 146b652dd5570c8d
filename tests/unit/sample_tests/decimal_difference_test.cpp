/*
 * Tests the decision whether two decimal numbers, given as text, differ by no more than a
 * tolerance. Each row runs as a test of its own and is checked in both argument orders. The values
 * are chosen so that converting them to double first would lose the answer, with exponents far
 * beyond what a double or a 64-bit integer can hold.
 */
#include "velmo/sample_tests/decimal_difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velmo::sample_tests {
namespace {

// The unnamed namespace keeps this type apart from the different Case in the output comparison
// tests, which use the same outer namespace.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  // The limit is inclusive. A negative or NaN tolerance refuses even equal values, negative zero
  // acts as zero, and an infinite one accepts any difference in the table.
  double tolerance;
  std::string a;
  std::string b;
  bool within;
};

// GoogleTest finds this by argument type and prints the name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExactDifferenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExactDifferenceTest, DecidesOnTheWrittenDigits) {
  // For example, 1.5 against 1e-1000000000 differs by slightly less than 1.5 and passes at that
  // tolerance; with the second number negative the difference is slightly more and fails.
  const Case& c = GetParam();
  EXPECT_EQ(exactDifferenceWithin(c.tolerance, c.a, c.b), c.within);
  // The difference is taken without its sign, so swapping the numbers must not change the answer.
  EXPECT_EQ(exactDifferenceWithin(c.tolerance, c.b, c.a), c.within) << "swapped";
}

// The cases the doubles cannot see: terms far apart, cancellations, the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExactDifferenceTest,
    ::testing::Values(
        Case{"equal_values_other_forms", 0, "1.50e2", "+150", true},
        Case{"zeros_of_both_signs", 0, "-0.000", "0e99", true},
        Case{"one_apart_past_2_53", 0.5, "9007199254740993", "9007199254740992", false},
        Case{"one_apart_within_one", 1, "9007199254740993", "9007199254740992", true},
        Case{"opposite_signs", 2, "-1", "1", true},
        Case{"opposite_signs_beyond", 1.5, "-1", "1", false},
        Case{"difference_cancels_to_the_tolerance", 1e-28, "1.0000000000000000000000000001", "1",
             true},
        Case{"difference_just_past_the_tolerance", 1e-28, "1.0000000000000000000000000002", "1",
             false},
        // One term far below the others: it decides only when the rest cancel.
        Case{"far_below_decides_under", 1.5, "1.5", "1e-1000000000", true},
        Case{"far_below_decides_over", 1.5, "1.5", "-1e-1000000000", false},
        Case{"far_below_and_cancelling", 0.5, "1.5e-1000000000", "1e-1000000000", true},
        Case{"far_below_past_a_zero_difference", 0, "1", "1.0", true},
        Case{"tiny_tolerance_far_above", 5e-324, "5e-1000000000", "0", true},
        Case{"tolerance_0", 0, "1e-1000000000", "0", false},
        Case{"exponents_past_64_bits", 0, "1e-30000000000000000000", "1e-30000000000000000001",
             false},
        Case{"negative_tolerance", -1, "1", "1", false},
        Case{"negative_zero_tolerance", -0.0, "1", "1.0", true},
        Case{"nan_tolerance", std::nan(""), "1", "1", false},
        Case{"infinite_tolerance", HUGE_VAL, "1e999999", "-1e999999", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo::sample_tests
