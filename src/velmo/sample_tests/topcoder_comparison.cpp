/*
 * Compares an expected and a returned value given as text, and answers with a description of the
 * first mismatch, or nothing when they agree. compareTopcoderValues picks a handler for the scalar
 * type, a reader paired with a comparer; compareAtDimension lifts it to nested lists as the
 * dimension asks, and compareWith parses both texts and compares the results. Doubles may differ
 * by an absolute tolerance, while other types must match exactly as text.
 */
#include "velmo/sample_tests/topcoder_comparison.h"

#include <cmath>
#include <functional>
#include <vector>

#include "velmo/sample_tests/topcoder_reader.h"
#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/types/option.h"
#include "velmo/types/unicode.h"

namespace velmo::sample_tests {

namespace {

using Mismatch = std::optional<std::string>;

// How a value of one type and dimension is read and compared.
template <typename T>
struct Handler {
  std::function<TopcoderRead<T>(std::string_view)> read;
  // Gives nothing when the two values agree, otherwise the message describing the difference.
  std::function<Mismatch(const T& expected, const T& returned)> compare;
};

template <typename T>
Mismatch compareListValues(const std::function<Mismatch(const T&, const T&)>& compareElement,
                           const std::vector<T>& expected, const std::vector<T>& returned) {
  // Checked first because the loop below indexes returned by the length of expected.
  if (expected.size() != returned.size()) {
    return "Different list lengths: expected " + std::to_string(expected.size()) + " got " +
           std::to_string(returned.size());
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (Mismatch message = compareElement(expected[i], returned[i])) {
      // Positions count from 1, and nested lists chain the prefix: a difference in row 2, column 3
      // reads "Elements 2 differ: Elements 3 differ: ...".
      return "Elements " + std::to_string(i + 1) + " differ: " + *message;
    }
  }
  return std::nullopt;
}

// Builds the list handler out of the element's reader and comparer. The result is itself a
// Handler, so applying this again adds another dimension.
template <typename T>
Handler<std::vector<T>> liftToList(Handler<T> element) {
  return {
      readTopcoderList(element.read),
      [compare = element.compare](const std::vector<T>& expected, const std::vector<T>& returned) {
        // The comparer was captured by copy, so the new handler does not depend on the element
        // handler staying alive.
        return compareListValues(compare, expected, returned);
      }};
}

template <typename T>
Mismatch compareWith(const Handler<T>& handler, std::string_view expectedText,
                     std::string_view returnedText) {
  // The expected text is parsed first, so when neither text can be read only the expected one is
  // reported.
  Result<T> expected = runTopcoderParser(handler.read, expectedText);
  if (!expected) return "Couldn't parse expected value: " + expected.error();
  Result<T> returned = runTopcoderParser(handler.read, returnedText);
  if (!returned) return "Couldn't parse returned value: " + returned.error();
  return handler.compare(*expected, *returned);
}

template <typename T>
Mismatch compareAtDimension(const Handler<T>& scalar, std::int64_t dimension,
                            std::string_view expectedText, std::string_view returnedText) {
  // Every lift changes the value type, for doubles from double to vector<double> and so on, so
  // each depth needs its own call and a run-time loop could not replace the switch. The default
  // case stands for 3, as the caller rejects dimensions outside 0 to 3.
  switch (dimension) {
    case 0:
      return compareWith(scalar, expectedText, returnedText);
    case 1:
      return compareWith(liftToList(scalar), expectedText, returnedText);
    case 2:
      return compareWith(liftToList(liftToList(scalar)), expectedText, returnedText);
    default:
      return compareWith(liftToList(liftToList(liftToList(scalar))), expectedText, returnedText);
  }
}

// The escapes of the control characters 0..31, in order.
constexpr std::string_view kControlNames[] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",   "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    types::DecodedChar decoded = types::decodeUtf8At(text, pos);
    pos += decoded.length;
    char32_t c = decoded.codePoint;
    // pos has already moved past the current character, so these two look at the one that follows
    // it.
    bool nextIsH = pos < text.size() && text[pos] == 'H';
    bool nextIsDigit = pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= ' ' && c <= '~') {
      out += static_cast<char>(c);
    } else if (c < ' ') {
      out += '\\';
      out += kControlNames[c];
      // "\SOH" would read back as one character: "\SO" then "H" needs a separator.
      if (c == 14 && nextIsH) out += "\\&";
    } else if (c == 127) {
      out += "\\DEL";
    } else {
      out += '\\';
      out += std::to_string(static_cast<std::uint32_t>(c));
      // A digit right after a numeric escape would be read as part of it: code 233 followed by "5"
      // is written \233\&5, not \2335.
      if (nextIsDigit) out += "\\&";
    }
  }
  out += '"';
  return out;
}

// The quoted forms are built only on a mismatch, and their escapes make otherwise invisible
// differences, such as a tab against a space, show in the message.
std::optional<std::string> compareTextValues(std::string_view expected, std::string_view returned) {
  if (expected == returned) return std::nullopt;
  return "Expected " + quotedText(expected) + ", got " + quotedText(returned);
}

std::optional<std::string> compareDoubleValues(double precision, double expected, double returned) {
  // The bound is inclusive and does not scale with the values: with precision 0.5, 2.0 and 2.5
  // agree.
  if (std::fabs(expected - returned) <= precision) return std::nullopt;
  return "Expected " + types::Option<double>::toString(expected) + ", got " +
         types::Option<double>::toString(returned);
}

std::optional<std::string> compareTopcoderValues(const types::TopcoderValue& returnValue,
                                                 double precision, std::string_view expectedText,
                                                 std::string_view returnedText) {
  std::int64_t dimension = returnValue.tcValueDimension;
  // Runs before any parsing, and compareAtDimension relies on it for its default case.
  if (dimension < 0 || dimension > 3) return "Dimension of return value is too high";
  if (returnValue.tcValueType == types::TopcoderType::TCDouble) {
    Handler<double> doubles{readTopcoderDouble, [precision](double expected, double returned) {
                              return compareDoubleValues(precision, expected, returned);
                            }};
    return compareAtDimension(doubles, dimension, expectedText, returnedText);
  }
  // Types other than TCDouble and TCString share the token reader and are compared by the text it
  // returns, not as numbers.
  auto read = returnValue.tcValueType == types::TopcoderType::TCString ? readTopcoderString
                                                                       : readTopcoderToken;
  Handler<std::string_view> texts{read, [](std::string_view expected, std::string_view returned) {
                                    return compareTextValues(expected, returned);
                                  }};
  return compareAtDimension(texts, dimension, expectedText, returnedText);
}

}  // namespace velmo::sample_tests
