// Decimal numbers as test outputs write them: an optional sign, digits, an
// optional fraction and an optional exponent. Shared by the stream output
// comparison and the Topcoder double reader, so both accept one grammar.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmo::sample_tests {

/// The length of the longest prefix of the text that is a decimal number:
/// "+" or "-", one or more ASCII digits, then optionally "." and one or more
/// digits, then optionally "e" or "E", a sign and one or more digits. A point
/// or an exponent letter without digits after it is not part of the number.
/// 0 when no digit follows the optional sign.
std::size_t scanDecimalNumber(std::string_view text);

/// The double nearest to a number that scanDecimalNumber accepts whole, however
/// many digits it has; beyond the double range it is an infinity or a zero of
/// the number's sign.
double decimalNumberValue(std::string_view number);

/// Whether two numbers that scanDecimalNumber accepts whole denote exactly the
/// same value ("1e3" and "1000.0"; zeros of either sign are equal).
bool sameDecimalNumber(std::string_view a, std::string_view b);

}  // namespace velmo::sample_tests
