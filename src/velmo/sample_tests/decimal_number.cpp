/*
 * Recognizes decimal numbers at the start of a text, converts them to doubles and compares them
 * exactly. scanDecimalNumber sets the grammar; the other two expect a text it accepts whole, and
 * rely on normalize where a double would not settle the matter.
 */
#include "velmo/sample_tests/decimal_number.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "velmo/sample_tests/decimal_digits.h"

namespace velmo::sample_tests {

using detail::BigInteger;
using detail::digitRun;
using detail::normalize;
using detail::NormalizedNumber;

std::size_t scanDecimalNumber(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t integerLength = digitRun(text, pos);
  // A digit must come before any point, so ".5" is not a number here.
  if (integerLength == 0) return 0;
  pos += integerLength;
  if (pos < text.size() && text[pos] == '.') {
    std::size_t fractionLength = digitRun(text, pos + 1);
    // pos moves past the point only together with digits: "5." gives 1, and so does "1.e5",
    // because the scan then still stands on the point.
    if (fractionLength > 0) pos += 1 + fractionLength;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    // A separate position leaves pos before the letter when no digits follow, so "1e+" gives 1.
    std::size_t exponentStart = pos + 1;
    if (exponentStart < text.size() && (text[exponentStart] == '+' || text[exponentStart] == '-')) {
      ++exponentStart;
    }
    std::size_t exponentLength = digitRun(text, exponentStart);
    if (exponentLength > 0) pos = exponentStart + exponentLength;
  }
  return pos;
}

double decimalNumberValue(std::string_view number) {
  bool negative = number.front() == '-';
  // from_chars takes no "+"; a "-" it reads itself, negative zero included.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value,
                                                std::chars_format::general);
  // from_chars reports too large and too small alike and leaves value unchanged, so the normalized
  // exponent decides: "1e400" has 401 and becomes infinity, "1e-400" has -399 and becomes zero.
  if (read.ec == std::errc::result_out_of_range) {
    const BigInteger exponent = normalize(number).exponent;
    bool overflow = !exponent.negative && !exponent.digits.empty();
    value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

bool sameDecimalNumber(std::string_view a, std::string_view b) {
  NormalizedNumber x = normalize(a);
  NormalizedNumber y = normalize(b);
  // Zeros are settled apart because normalize keeps their written sign, which would make "-0"
  // differ from "0".
  if (x.digits.empty() || y.digits.empty()) return x.digits.empty() && y.digits.empty();
  // Equal values share one normalized form: "1e3" and "1000.0" both become digits "1" with
  // exponent 4.
  return x.negative == y.negative && x.exponent == y.exponent && x.digits == y.digits;
}

}  // namespace velmo::sample_tests
