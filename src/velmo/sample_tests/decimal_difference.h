// Whether two decimal numbers lie within a tolerance of each other, decided on
// their exact values: what their nearest doubles cannot tell apart, such as
// 123456789012345679 and 123456789012345678, still differs here.
#pragma once

#include <string_view>

namespace velmo::sample_tests {

/// Whether |a - b| <= tolerance for the exact values of two numbers that
/// scanDecimalNumber accepts whole. The tolerance counts as the shortest
/// decimal that reads back as the same double, which is the text a user wrote
/// for it (1e-6 is one millionth, not the double just below it). No pair is
/// within a negative or NaN tolerance, every pair within an infinite one.
/// The work is linear in the lengths of the texts, whatever their exponents.
bool exactDifferenceWithin(double tolerance, std::string_view a, std::string_view b);

}  // namespace velmo::sample_tests
