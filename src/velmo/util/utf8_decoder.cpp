/*
 * Passes valid UTF-8 through unchanged, and otherwise either reports the byte where decoding stops
 * or shows the whole input as quoted characters.
 */
#include "velmo/util/utf8_decoder.h"

#include <cstdio>
#include <optional>

#include "velmo/types/unicode.h"
#include "velmo/util/escaped_text.h"

namespace velmo::util {

Result<std::string> decodeUtf8Safe(std::string_view bytes) {
  const std::optional<std::size_t> invalid = types::findInvalidUtf8(bytes);
  if (!invalid) return std::string(bytes);
  char hex[4];
  // Without the cast a negative char would be sign-extended, and 0xff would print as more digits
  // than hex can hold.
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned char>(bytes[*invalid]));
  return unexpected(std::string("Cannot decode byte '\\x") + hex +
                    "': decodeUtf8Safe: Invalid UTF-8 stream");
}

std::string decodeUtf8OrShow(std::string_view bytes) {
  if (!types::findInvalidUtf8(bytes)) return std::string(bytes);
  std::u32string latin1;
  latin1.reserve(bytes.size());
  for (char byte : bytes) latin1 += static_cast<char32_t>(static_cast<unsigned char>(byte));
  return quoteCodePoints(latin1);
}

}  // namespace velmo::util
