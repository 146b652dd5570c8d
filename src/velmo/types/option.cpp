/*
 * Turns configuration text into booleans, integers, doubles and lists, and some of them back.
 * Numbers first pass through scanNumber, which settles the syntax; the code here only computes
 * values from the digit runs. Integers are exact or refused, while doubles that are too large
 * become infinity and those too small become zero. Each double goes through std::from_chars, so
 * the rounding is the library's.
 */
#include "velmo/types/option.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "velmo/types/number_text.h"
#include "velmo/types/unicode.h"

namespace velmo::types {
namespace {

using detail::NumberKind;
using detail::NumberText;

// Expects a hexadecimal digit; anything outside 0-9 and a-f is taken for an upper-case letter.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The magnitude of an integer token, or nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> integerMagnitude(std::string_view digits, unsigned base) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(digitValue(c));
    // Tested before multiplying, since unsigned arithmetic would wrap silently. In base 10, after
    // 1844674407370955161 a digit 5 still fits and gives the maximum, while a digit 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

// Octal digits regrouped as hexadecimal digits of the same value, so that the
// library's correctly rounded hexadecimal reader can convert them.
std::string octalToHex(std::string_view octal) {
  std::string bits;
  for (char c : octal) {
    const int digit = c - '0';
    bits += static_cast<char>('0' + ((digit >> 2) & 1));
    bits += static_cast<char>('0' + ((digit >> 1) & 1));
    bits += static_cast<char>('0' + (digit & 1));
  }
  // Padding goes in front, where zeros leave the value unchanged. "17" gives the bits 001111,
  // padded to 00001111, and so "0f". The outer % 4 adds nothing when the length already fits.
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                       (bits[i + 3] - '0');
    hex += "0123456789abcdef"[nibble];
  }
  return hex;
}

double readHex(std::string_view hex) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
  // The digits form a whole number without an exponent, so out of range can only mean too large.
  if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  return value;
}

struct DecimalScale {
  /// x of the value written 0.ddd x 10^x, saturated far outside the range of doubles.
  std::int64_t magnitude = 0;
  /// The exponent written in the text, saturated the same way.
  std::int64_t exponent = 0;
};

// Nothing when every digit is zero.
std::optional<DecimalScale> decimalScale(const NumberText& number) {
  constexpr std::int64_t kSaturated = 1'000'000'000'000;
  DecimalScale scale;
  for (char c : number.exponent) {
    scale.exponent = scale.exponent * 10 + (c - '0');
    // Stopping just above the limit keeps the next multiplication from overflowing, however many
    // exponent digits there are.
    if (scale.exponent > kSaturated) break;
  }
  if (number.negativeExponent) scale.exponent = -scale.exponent;
  const std::size_t intStart = number.digits.find_first_not_of('0');
  if (intStart != std::string_view::npos) {
    // Counts digits from the first nonzero one: "0012.5" gives 2, as in 0.125 x 10^2.
    scale.magnitude = static_cast<std::int64_t>(number.digits.size() - intStart);
  } else {
    const std::size_t fracStart = number.fraction.find_first_not_of('0');
    if (fracStart == std::string_view::npos) return std::nullopt;
    // Zeros right after the point lower the magnitude: "0.0034" gives -2, as in 0.34 x 10^-2.
    scale.magnitude = -static_cast<std::int64_t>(fracStart);
  }
  scale.magnitude += scale.exponent;
  return scale;
}

double readDecimal(const NumberText& number) {
  const std::optional<DecimalScale> scale = decimalScale(number);
  if (!scale) return 0.0;
  // Far outside the range of doubles the result is known without reading.
  if (scale->magnitude > 400) return std::numeric_limits<double>::infinity();
  // Together with the check above, this also keeps most saturated exponents, which no longer match
  // the text, from reaching the library.
  if (scale->magnitude < -400) return 0.0;
  std::string text(number.digits);
  if (!number.fraction.empty()) {
    text += '.';
    text += number.fraction;
  }
  text += 'e';
  text += std::to_string(scale->exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code does not tell overflow from underflow, so the magnitude decides: "1e309" has
  // 310 and becomes infinity, "1e-330" has -329 and becomes 0.
  if (error == std::errc::result_out_of_range)
    return scale->magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return value;
}

}  // namespace

std::string Option<bool>::toString(bool value) { return value ? "yes" : "no"; }

std::optional<bool> Option<bool>::fromString(std::string_view text) {
  const std::string word = toLowerSimple(text);
  for (std::string_view yes : {"yes", "true", "enabled", "on", "1"})
    if (word == yes) return true;
  for (std::string_view no : {"no", "false", "disabled", "off", "0"})
    if (word == no) return false;
  return std::nullopt;
}

std::string Option<std::int64_t>::toString(std::int64_t value) { return std::to_string(value); }

std::optional<std::int64_t> Option<std::int64_t>::fromString(std::string_view text) {
  const std::optional<NumberText> number = detail::scanNumber(text, /*allowFloat=*/false);
  if (!number) return std::nullopt;
  const unsigned base = number->kind == NumberKind::Hexadecimal ? 16
                        : number->kind == NumberKind::Octal     ? 8
                                                                : 10;
  // Values outside the 64-bit range are refused rather than wrapped around.
  const std::optional<std::uint64_t> magnitude = integerMagnitude(number->digits, base);
  if (!magnitude) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (number->negative) {
    // The negative range reaches one further than the positive one, to 2^63.
    if (*magnitude > kMax + 1) return std::nullopt;
    // Negates in unsigned arithmetic, because 2^63 has no positive signed counterpart. For 5, ~5 +
    // 1 is 2^64 - 5, which converts to -5.
    return static_cast<std::int64_t>(~*magnitude + 1);
  }
  if (*magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

std::optional<double> Option<double>::fromString(std::string_view text) {
  const std::optional<NumberText> number = detail::scanNumber(text, /*allowFloat=*/true);
  if (!number) return std::nullopt;
  double value = 0;
  switch (number->kind) {
    case NumberKind::NaN:
      // Returns at once, so a minus before NaN has no effect.
      return std::numeric_limits<double>::quiet_NaN();
    case NumberKind::Infinity:
      value = std::numeric_limits<double>::infinity();
      break;
    case NumberKind::Hexadecimal:
      value = readHex(number->digits);
      break;
    case NumberKind::Octal:
      value = readHex(octalToHex(number->digits));
      break;
    case NumberKind::Decimal:
    case NumberKind::DecimalFraction:
      value = readDecimal(*number);
      break;
  }
  // Negating the finished value keeps the sign of zero: "-0" reads as -0.0.
  return number->negative ? -value : value;
}

// There is one more part than there are commas, and empty parts are kept: "a,,b" gives three and
// an empty text gives one. A list of integers therefore cannot be read from an empty text.
std::vector<std::string> splitAndTrimList(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the count is huge, and substr cuts it to the rest of the text.
    parts.push_back(trimWhiteSpace(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace velmo::types
