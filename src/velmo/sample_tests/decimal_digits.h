// Internal to the sample-tests library: decimal numbers held exactly, as digit
// strings, for the few comparisons that a double cannot settle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::sample_tests::detail {

/// How many ASCII digits stand in text from pos on.
std::size_t digitRun(std::string_view text, std::size_t pos);

/// A decimal integer of any size: a sign and its digits without leading zeros
/// (zero has none and no sign). Exponents are held this way, so that no
/// exponent, however long, is cut to a value that another exponent also reaches.
struct BigInteger {
  bool negative = false;
  std::string digits;

  friend bool operator==(const BigInteger&, const BigInteger&) = default;
};

/// The integer that the digits (leading zeros allowed) denote, with the sign.
BigInteger fromDigits(bool negative, std::string_view digits);

BigInteger fromInteger(std::int64_t value);

BigInteger add(const BigInteger& a, const BigInteger& b);

BigInteger negate(BigInteger value);

/// -1, 0 or 1 as a is less than, equal to or greater than b.
int compare(const BigInteger& a, const BigInteger& b);

/// A number that scanDecimalNumber accepts whole, as its sign, its significant
/// digits (no leading or trailing zeros) and the exponent e with
/// value = 0.digits * 10^e. Zero has no digits.
struct NormalizedNumber {
  bool negative = false;
  std::string digits;
  BigInteger exponent;
};

NormalizedNumber normalize(std::string_view number);

}  // namespace velmo::sample_tests::detail
