#include "velmo/sample_tests/decimal_number.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace velmo::sample_tests {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitRun(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos - start;
}

// A decimal integer of any size: a sign and its digits without leading zeros
// (zero has none). Exponents are held this way, so that no exponent, however
// long, is cut to a value that another exponent also reaches.
struct BigInteger {
  bool negative = false;
  std::string digits;

  friend bool operator==(const BigInteger&, const BigInteger&) = default;
};

BigInteger fromDigits(bool negative, std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return {};
  return {negative, std::string(digits.substr(first))};
}

// |a| >= |b| for digit strings without leading zeros.
bool magnitudeNotLess(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a >= b;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  return std::string(sum.rbegin(), sum.rend());
}

// a - b for |a| >= |b|.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
  std::string difference;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int digit = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
  }
  std::string ordered(difference.rbegin(), difference.rend());
  return fromDigits(false, ordered).digits;
}

BigInteger add(const BigInteger& a, const BigInteger& b) {
  if (a.negative == b.negative) return {a.negative, addMagnitudes(a.digits, b.digits)};
  if (magnitudeNotLess(a.digits, b.digits)) {
    return fromDigits(a.negative, subtractMagnitudes(a.digits, b.digits));
  }
  return fromDigits(b.negative, subtractMagnitudes(b.digits, a.digits));
}

BigInteger fromInteger(std::int64_t value) {
  bool negative = value < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : value;
  return fromDigits(negative, std::to_string(magnitude));
}

// An accepted number as sign, significant digits (no leading or trailing zeros)
// and the exponent e with value = 0.digits * 10^e. Zero has no digits.
struct NormalizedNumber {
  bool negative = false;
  std::string digits;
  BigInteger exponent;
};

NormalizedNumber normalize(std::string_view number) {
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
  BigInteger exponent;
  if (pos < number.size()) {
    ++pos;  // the exponent letter
    bool negativeExponent = false;
    if (number[pos] == '+' || number[pos] == '-') negativeExponent = number[pos++] == '-';
    exponent = fromDigits(negativeExponent, number.substr(pos));
  }
  std::string all = std::string(integerDigits) + std::string(fractionDigits);
  std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return result;
  std::size_t last = all.find_last_not_of('0');
  result.digits = all.substr(first, last - first + 1);
  // Both counts are below the token's length, so their difference fits.
  result.exponent = add(exponent, fromInteger(static_cast<std::int64_t>(integerDigits.size()) -
                                              static_cast<std::int64_t>(first)));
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
  if (x.digits.empty() || y.digits.empty()) return x.digits.empty() && y.digits.empty();
  return x.negative == y.negative && x.exponent == y.exponent && x.digits == y.digits;
}

}  // namespace velmo::sample_tests
