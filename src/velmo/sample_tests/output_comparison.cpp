#include "velmo/sample_tests/output_comparison.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "velmo/sample_tests/decimal_difference.h"
#include "velmo/sample_tests/decimal_number.h"
#include "velmo/sample_tests/text_lines.h"
#include "velmo/sample_tests/white_space_scan.h"

namespace velmo::sample_tests {

namespace {

// Hands out the tokens of a line one by one without copying.
class TokenCursor {
 public:
  explicit TokenCursor(std::string_view line) : line_(line) {}

  bool next(std::string_view& token) {
    pos_ = detail::skipWhiteSpace(line_, pos_);
    if (pos_ == line_.size()) return false;
    std::size_t start = pos_;
    while (pos_ < line_.size() && detail::whiteSpaceLengthAt(line_, pos_) == 0) {
      pos_ += detail::characterLengthAt(line_, pos_);
    }
    token = line_.substr(start, pos_ - start);
    return true;
  }

  std::size_t remaining() {
    std::size_t count = 0;
    std::string_view token;
    while (next(token)) ++count;
    return count;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

bool isNumber(std::string_view token) {
  return !token.empty() && scanDecimalNumber(token) == token.size();
}

// Whether the doubles alone show that the exact values are within the
// tolerance. Each double is the nearest to its text, so it is off by at most
// 2^-53 of itself (below the normal range, by less than the smallest normal
// double), the subtraction and the tolerance's own reading likewise: when the
// difference stays under the tolerance by more than all of these together,
// no exact arithmetic can change the answer. The margin here is eight times
// that bound, so that its own rounding does not matter.
bool withinForAnyRounding(double difference, double e, double a, double tolerance) {
  const double relativeSlack = 0x1p-50;
  const double absoluteSlack = 0x1p-1020;
  double slack = (difference + std::fabs(e) + std::fabs(a) + tolerance) * relativeSlack;
  return difference + slack + absoluteSlack < tolerance;
}

bool numbersWithin(double tolerance, std::string_view expected, std::string_view actual) {
  double e = decimalNumberValue(expected);
  double a = decimalNumberValue(actual);
  // Both beyond the double range on the same side: their difference is not a
  // number, so only an exactly equal value can match.
  if (std::isinf(e) && e == a) return sameDecimalNumber(expected, actual) && 0.0 <= tolerance;
  double difference = std::fabs(e - a);
  if (!(difference <= tolerance)) return false;
  // A pair whose doubles are too far apart stays apart, as it always has. One
  // they put within the tolerance is checked on the exact values unless the
  // margin settles it, so that a difference which rounding hid (integers above
  // 2^53 that round alike, digits past the 17th) is still found.
  return withinForAnyRounding(difference, e, a, tolerance) ||
         exactDifferenceWithin(tolerance, expected, actual);
}

// The message of the first differing token pair, if any.
std::optional<std::string> tokenMismatch(double tolerance, std::string_view expected,
                                         std::string_view actual) {
  if (expected == actual) return std::nullopt;
  if (isNumber(expected) && isNumber(actual) && numbersWithin(tolerance, expected, actual)) {
    return std::nullopt;
  }
  std::string message = "Expected ";
  message += expected;
  message += ", found ";
  message += actual;
  return message;
}

// Walks both sequences in step. The first differing pair gives
// "<label> n: <its mismatch>"; sequences of different lengths give
// "Expected n <unit>(s)" with the expected sequence's length.
template <typename Cursor, typename Mismatch>
std::optional<std::string> firstMismatch(Cursor& expected, Cursor& actual, std::string_view label,
                                         std::string_view unit, Mismatch mismatch) {
  std::size_t number = 0;
  std::string_view e;
  std::string_view a;
  for (;;) {
    bool haveExpected = expected.next(e);
    bool haveActual = actual.next(a);
    if (!haveExpected || !haveActual) {
      if (!haveExpected && !haveActual) return std::nullopt;
      std::size_t expectedCount = number + (haveExpected ? 1 : 0) + expected.remaining();
      return "Expected " + std::to_string(expectedCount) + " " + std::string(unit) + "(s)";
    }
    ++number;
    // Identical lines hold identical tokens; most lines of a right answer are.
    if (e == a) continue;
    if (std::optional<std::string> message = mismatch(e, a)) {
      return std::string(label) + " " + std::to_string(number) + ": " + *message;
    }
  }
}

std::optional<std::string> lineMismatch(double tolerance, std::string_view expected,
                                        std::string_view actual) {
  TokenCursor expectedTokens(expected);
  TokenCursor actualTokens(actual);
  return firstMismatch(
      expectedTokens, actualTokens, "Token", "token",
      [&](std::string_view e, std::string_view a) { return tokenMismatch(tolerance, e, a); });
}

template <typename RawLines>
std::optional<std::string> outputMismatch(double tolerance,
                                          detail::StrippedLines<RawLines>& expected,
                                          detail::StrippedLines<RawLines>& actual) {
  return firstMismatch(
      expected, actual, "Line", "line",
      [&](std::string_view e, std::string_view a) { return lineMismatch(tolerance, e, a); });
}

ComparisonResult fromMismatch(std::optional<std::string> message) {
  return message ? ComparisonResult::error(std::move(*message)) : ComparisonResult::success();
}

}  // namespace

ComparisonResult compareTokens(double tolerance, std::string_view expected,
                               std::string_view actual) {
  return fromMismatch(tokenMismatch(tolerance, expected, actual));
}

ComparisonResult compareLine(double tolerance, std::string_view expected, std::string_view actual) {
  return fromMismatch(lineMismatch(tolerance, expected, actual));
}

ComparisonResult compareTestOutput(double tolerance, std::string_view expected,
                                   std::string_view actual) {
  detail::StrippedLines<detail::MemoryLines> expectedLines{detail::MemoryLines(expected)};
  detail::StrippedLines<detail::MemoryLines> actualLines{detail::MemoryLines(actual)};
  return fromMismatch(outputMismatch(tolerance, expectedLines, actualLines));
}

ComparisonResult compareTestOutputFiles(double tolerance, const std::filesystem::path& expected,
                                        const std::filesystem::path& actual) {
  detail::StrippedLines<detail::FileLines> expectedLines{detail::FileLines(expected)};
  detail::StrippedLines<detail::FileLines> actualLines{detail::FileLines(actual)};
  std::optional<std::string> mismatch = outputMismatch(tolerance, expectedLines, actualLines);
  // A difference found early says nothing about the bytes after it: both files
  // are read to their ends, so that text that does not decode is always found.
  expectedLines.raw().drain();
  actualLines.raw().drain();
  if (const auto& error = expectedLines.raw().decodeError())
    return ComparisonResult::error("Expected output is not valid UTF-8: " + *error);
  if (const auto& error = actualLines.raw().decodeError())
    return ComparisonResult::error("Output is not valid UTF-8: " + *error);
  return fromMismatch(std::move(mismatch));
}

}  // namespace velmo::sample_tests
