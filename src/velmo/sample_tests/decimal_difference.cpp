#include "velmo/sample_tests/decimal_difference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velmo/sample_tests/decimal_digits.h"

namespace velmo::sample_tests {

namespace {

using detail::BigInteger;
using detail::NormalizedNumber;

// A non-zero summand: its value is (-1 if negative) * digits * 10^bottom, and
// its leading digit stands for 10^top.
struct Term {
  bool negative = false;
  std::string digits;
  BigInteger bottom;
  BigInteger top;
};

void addTerm(std::vector<Term>& terms, NormalizedNumber number, bool negated) {
  if (number.digits.empty()) return;
  auto length = static_cast<std::int64_t>(number.digits.size());
  Term term;
  term.negative = number.negative != negated;
  term.bottom = detail::add(number.exponent, detail::fromInteger(-length));
  term.top = detail::add(number.exponent, detail::fromInteger(-1));
  term.digits = std::move(number.digits);
  terms.push_back(std::move(term));
}

// b - a for two positions known to lie close together.
std::size_t distance(const BigInteger& a, const BigInteger& b) {
  const std::string digits = detail::add(b, detail::negate(a)).digits;
  std::size_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// The exact sum of a few terms, as an integer in units of 10^bottom.
BigInteger clusterSum(const std::vector<Term>& terms, std::size_t begin, std::size_t end,
                      const BigInteger& bottom) {
  BigInteger sum;
  for (std::size_t i = begin; i < end; ++i) {
    std::string digits = terms[i].digits;
    digits.append(distance(bottom, terms[i].bottom), '0');
    sum = detail::add(sum, detail::fromDigits(terms[i].negative, digits));
  }
  return sum;
}

// -1, 0 or 1: the sign of the sum of the terms. Terms whose digits overlap, or
// nearly so, are added exactly; a group of them that does not cancel out is
// at least 10^bottom in size, while every term left below it is under
// 10^(bottom - 2) and at most two remain, so that group alone gives the sign.
// Exponents far apart are therefore never expanded into long runs of zeros.
int signOfSum(std::vector<Term> terms) {
  std::sort(terms.begin(), terms.end(),
            [](const Term& a, const Term& b) { return detail::compare(a.top, b.top) > 0; });
  const BigInteger closeGap = detail::fromInteger(2);
  std::size_t begin = 0;
  while (begin < terms.size()) {
    BigInteger bottom = terms[begin].bottom;
    std::size_t end = begin + 1;
    for (; end < terms.size(); ++end) {
      BigInteger gap = detail::add(bottom, detail::negate(terms[end].top));
      if (detail::compare(gap, closeGap) > 0) break;
      if (detail::compare(terms[end].bottom, bottom) < 0) bottom = terms[end].bottom;
    }
    BigInteger sum = clusterSum(terms, begin, end, bottom);
    if (!sum.digits.empty()) return sum.negative ? -1 : 1;
    begin = end;
  }
  return 0;
}

// The shortest decimal that reads back as the tolerance, in the grammar of
// the numbers compared.
NormalizedNumber toleranceValue(double tolerance) {
  char text[64];
  std::to_chars_result written =
      std::to_chars(text, text + sizeof text, tolerance, std::chars_format::scientific);
  return detail::normalize(std::string_view(text, written.ptr - text));
}

}  // namespace

bool exactDifferenceWithin(double tolerance, std::string_view a, std::string_view b) {
  if (std::isnan(tolerance) || tolerance < 0) return false;
  if (std::isinf(tolerance)) return true;
  detail::NormalizedNumber x = detail::normalize(a);
  detail::NormalizedNumber y = detail::normalize(b);
  std::vector<Term> difference;
  addTerm(difference, x, false);
  addTerm(difference, y, true);
  int order = signOfSum(difference);
  if (order == 0) return true;
  // |a - b| - tolerance, with a - b taken in the order that makes it positive.
  std::vector<Term> excess;
  addTerm(excess, std::move(x), order < 0);
  addTerm(excess, std::move(y), order > 0);
  addTerm(excess, toleranceValue(tolerance), true);
  return signOfSum(std::move(excess)) <= 0;
}

}  // namespace velmo::sample_tests
