#include "velmo/sample_tests/decimal_number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace velmo::sample_tests {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitRun(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos - start;
}

// An accepted number as sign, significant digits (no leading or trailing zeros)
// and the exponent e with value = 0.digits * 10^e. Zero has no digits.
struct NormalizedNumber {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

NormalizedNumber normalize(std::string_view number) {
  // Far beyond any double, yet small enough that adding digit counts cannot overflow.
  constexpr std::int64_t kExponentLimit = std::int64_t{1} << 60;
  NormalizedNumber result;
  std::size_t pos = 0;
  if (number[pos] == '+' || number[pos] == '-') result.negative = number[pos++] == '-';
  std::size_t integerLength = digitRun(number, pos);
  std::string_view integerDigits = number.substr(pos, integerLength);
  pos += integerLength;
  std::string_view fractionDigits;
  if (pos < number.size() && number[pos] == '.') {
    fractionDigits = number.substr(pos + 1, digitRun(number, pos + 1));
    pos += 1 + fractionDigits.size();
  }
  std::int64_t exponent = 0;
  if (pos < number.size()) {
    ++pos;  // the exponent letter
    bool negativeExponent = false;
    if (number[pos] == '+' || number[pos] == '-') negativeExponent = number[pos++] == '-';
    for (; pos < number.size(); ++pos) {
      exponent =
          exponent >= kExponentLimit / 10 ? kExponentLimit : exponent * 10 + (number[pos] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  std::string all = std::string(integerDigits) + std::string(fractionDigits);
  std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return result;
  std::size_t last = all.find_last_not_of('0');
  result.digits = all.substr(first, last - first + 1);
  result.exponent =
      exponent + static_cast<std::int64_t>(integerDigits.size()) - static_cast<std::int64_t>(first);
  return result;
}

}  // namespace

std::size_t scanDecimalNumber(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t integerLength = digitRun(text, pos);
  if (integerLength == 0) return 0;
  pos += integerLength;
  if (pos < text.size() && text[pos] == '.') {
    std::size_t fractionLength = digitRun(text, pos + 1);
    if (fractionLength > 0) pos += 1 + fractionLength;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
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
  if (read.ec == std::errc::result_out_of_range) {
    bool overflow = normalize(number).exponent > 0;
    value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

bool sameDecimalNumber(std::string_view a, std::string_view b) {
  NormalizedNumber x = normalize(a);
  NormalizedNumber y = normalize(b);
  if (x.digits.empty() || y.digits.empty()) return x.digits.empty() && y.digits.empty();
  return x.negative == y.negative && x.exponent == y.exponent && x.digits == y.digits;
}

}  // namespace velmo::sample_tests
