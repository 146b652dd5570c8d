// The quoted display form of texts and characters used in error messages:
// printable ASCII as itself, \" \\ \n and the other C escapes, ASCII control
// names (\NUL, \ESC, \DEL) and decimal codes for everything above 127
// ("é1" is shown as "\233\&1").
#pragma once

#include <string>
#include <string_view>

namespace velmo::util {

/// The text in double quotes; bytes that are not valid UTF-8 count as the
/// characters U+0080..U+00FF of the same value.
std::string quoteText(std::string_view utf8);

/// A sequence of code points in double quotes.
std::string quoteCodePoints(std::u32string_view text);

/// One character in single quotes: a single quote is escaped, a double quote is not.
std::string quoteChar(char32_t c);

}  // namespace velmo::util
