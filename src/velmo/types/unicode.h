// Per-code-point text rules: the tool's white-space set and simple lower-casing.
#pragma once

#include <string>
#include <string_view>

namespace velmo::types {

/// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000.
bool isWhiteSpace(char32_t c);

/// Removes white space (isWhiteSpace) at both ends of a UTF-8 text.
std::string trimWhiteSpace(std::string_view text);

/// Simple one-to-one Unicode lower-casing of every code point of a UTF-8 text.
std::string toLowerSimple(std::string_view text);

}  // namespace velmo::types
