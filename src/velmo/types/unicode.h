// Per-code-point text rules: the tool's white-space set, simple lower-casing
// and the UTF-8 decoding those rules stand on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::types {

/// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000.
bool isWhiteSpace(char32_t c);

/// Whether ICU classifies the code point as default-ignorable
/// (UCHAR_DEFAULT_IGNORABLE_CODE_POINT) or as a format character (U_FORMAT_CHAR,
/// Cf): what shows as nothing, or changes how the text around it shows
/// (joiners, variation selectors, fillers, bidirectional controls, tags).
bool isIgnorableOrFormat(char32_t c);

/// Removes white space (isWhiteSpace) at both ends of a UTF-8 text.
std::string trimWhiteSpace(std::string_view text);

/// Simple one-to-one Unicode lower-casing of every code point of a UTF-8 text.
/// Bytes that are not valid UTF-8 are kept as they are.
std::string toLowerSimple(std::string_view text);

/// One code point read from UTF-8 text.
struct DecodedChar {
  /// For an invalid byte: the byte's own value (0x80..0xFF).
  char32_t codePoint = 0;
  /// Bytes taken: the sequence's length, or 1 for an invalid byte.
  std::size_t length = 0;
  bool valid = false;
};

/// Decodes the code point starting at text[pos] (pos < text.size()). Malformed
/// input is taken one byte at a time, so every byte of the text is accounted for.
DecodedChar decodeUtf8At(std::string_view text, std::size_t pos);

/// The offset of the byte at which strict UTF-8 decoding of text stops, or
/// nothing when the whole text is valid UTF-8 (no overlong forms, no encoded
/// surrogates, nothing above U+10FFFF). A sequence cut off by the end of the
/// text stops at its last byte.
std::optional<std::size_t> findInvalidUtf8(std::string_view text);

/// Appends the UTF-8 encoding of c.
void appendUtf8(std::string& out, char32_t c);

}  // namespace velmo::types
