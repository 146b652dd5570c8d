/*
 * Does exact arithmetic on signed decimal integers kept as digit strings, and reduces the text of
 * a decimal number to one canonical form. add settles the signs and leaves the digits to unsigned
 * helpers that work from the last digit backwards. Differences pass through fromDigits, which
 * strips leading zeros and the sign of zero; ordering by length and equality by fields depend on
 * that form.
 */
#include "velmo/sample_tests/decimal_digits.h"

#include <cstddef>

namespace velmo::sample_tests::detail {

// A pos at or past the end gives 0, so callers may ask about the place after a last character.
std::size_t digitRun(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  return pos - start;
}

namespace {

// |a| >= |b| for digit strings without leading zeros.
bool magnitudeNotLess(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number, and at equal length text order
  // is numeric order.
  return a.size() != b.size() ? a.size() > b.size() : a >= b;
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  // Testing carry as well adds the final leading digit: "95" and "7" produce 2, 0, 1, reversed to
  // "102". Two empty strings, both zero, give an empty sum.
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
  // "100" minus "1" produces 9, 9, 0, reversed to "099", which fromDigits trims to "99". With a
  // smaller than b the last borrow would be lost.
  for (std::size_t i = 0; i < a.size(); ++i) {
    int digit = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
  }
  std::string ordered(difference.rbegin(), difference.rend());
  return fromDigits(false, ordered).digits;
}

}  // namespace

BigInteger fromDigits(bool negative, std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  // Zero drops the requested sign here, so it has a single representation for == and compare.
  if (first == std::string_view::npos) return {};
  return {negative, std::string(digits.substr(first))};
}

BigInteger fromInteger(std::int64_t value) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude has no
  // signed counterpart.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : value;
  return fromDigits(negative, std::to_string(magnitude));
}

BigInteger add(const BigInteger& a, const BigInteger& b) {
  if (a.negative == b.negative) return {a.negative, addMagnitudes(a.digits, b.digits)};
  // With opposite signs the larger magnitude gives the sign; equal magnitudes cancel to the
  // unsigned zero.
  if (magnitudeNotLess(a.digits, b.digits)) {
    return fromDigits(a.negative, subtractMagnitudes(a.digits, b.digits));
  }
  return fromDigits(b.negative, subtractMagnitudes(b.digits, a.digits));
}

BigInteger negate(BigInteger value) {
  if (!value.digits.empty()) value.negative = !value.negative;
  return value;
}

int compare(const BigInteger& a, const BigInteger& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  // Equality must be settled first, since magnitudeNotLess is also true for equal strings.
  if (a.digits == b.digits) return 0;
  int magnitudeOrder = magnitudeNotLess(a.digits, b.digits) ? 1 : -1;
  return a.negative ? -magnitudeOrder : magnitudeOrder;
}

// "0.00120e3" has the joined digits "000120"; the significant ones are "12", starting at index 3.
// The exponent is 3 + (1 - 3) = 1, and 0.12 * 10^1 is 1.2. The text must not be empty, as its
// first character is read unchecked.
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
  // A zero keeps the sign it was written with and loses its exponent, so users have to test for
  // empty digits before comparing the other fields.
  if (first == std::string::npos) return result;
  std::size_t last = all.find_last_not_of('0');
  result.digits = all.substr(first, last - first + 1);
  // Both counts are below the token's length, so their difference fits.
  result.exponent = add(exponent, fromInteger(static_cast<std::int64_t>(integerDigits.size()) -
                                              static_cast<std::int64_t>(first)));
  return result;
}

}  // namespace velmo::sample_tests::detail
