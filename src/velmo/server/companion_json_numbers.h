// The numbers of a Competitive Companion request, kept from the JSON decoder's
// conversion. The readers use no number's value, only that a value is a
// number (their mismatch errors name its kind), so a number out of a double's
// range ("group": 1e999) must not refuse the request, as the decoder would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::server {

class CompanionJsonNumbers {
 public:
  /// Finds the numbers of the body as the decoder reads them, up to the
  /// first place it would stop at, and rewrites each whose value a double
  /// cannot hold (1e999, 1e-999, 400 digits) as a zero of the same length
  /// and sign that the decoder reads as far ("0e000", "-0.00"): its kind,
  /// the body's structure and every offset stay. The body must outlive this
  /// object.
  explicit CompanionJsonNumbers(std::string_view body);

  /// The text to decode: the body itself when no number was rewritten.
  std::string_view text() const;

  /// The decoder's message for a failure at `byte` of text(): where it
  /// quotes what it last read from a rewritten number on, the body's own
  /// characters are put back.
  std::string restoreQuote(std::string message, std::size_t byte) const;

 private:
  std::string_view body_;
  std::string rewritten_;
  /// The offset and length of each rewritten number, in body order.
  std::vector<std::pair<std::size_t, std::size_t>> rewrites_;
};

}  // namespace velmo::server
