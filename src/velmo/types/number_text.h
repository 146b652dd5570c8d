// Internal: the number syntax shared by integer and floating-point options:
// white space, balanced parentheses, one optional "-", and a number token.
#pragma once

#include <optional>
#include <string_view>

namespace velmo::types::detail {

enum class NumberKind { Decimal, Hexadecimal, Octal, DecimalFraction, Infinity, NaN };

struct NumberText {
  bool negative = false;
  NumberKind kind = NumberKind::Decimal;
  /// Decimal, Hexadecimal, Octal: the digits after any "0x"/"0o" prefix.
  /// DecimalFraction: the digits before the point.
  std::string_view digits;
  /// DecimalFraction only: the digits after the point (may be empty), the
  /// exponent's sign and digits (empty when there is no exponent).
  std::string_view fraction;
  bool negativeExponent = false;
  std::string_view exponent;
};

/// Scans the whole text; nothing when it is not a number. Fractions,
/// exponents, "Infinity" and "NaN" are accepted only with allowFloat.
std::optional<NumberText> scanNumber(std::string_view text, bool allowFloat);

}  // namespace velmo::types::detail
