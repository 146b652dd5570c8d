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

/// Text from outside (a page, a request) made safe to print on a terminal:
/// every C0 control and DEL, and every byte that is not valid UTF-8, is shown
/// as "\xhh"; a C1 control, the line and paragraph separators and every code
/// point that ICU counts as default-ignorable or as a format character
/// (types::isIgnorableOrFormat: zero-width and bidirectional controls among
/// them) as "\uhhhh" ("\Uhhhhhhhh" beyond U+FFFF); everything else,
/// non-ASCII letters included, is kept as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace velmo::util
