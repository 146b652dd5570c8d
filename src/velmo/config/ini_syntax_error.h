// Internal: the syntax-error texts of configuration files and of values being
// expanded: "\"source\" (line L, column C):\nunexpected X\nexpecting A, B or C".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::config::detail {

struct TextPosition {
  int line = 1;
  int column = 1;
};

/// The position of text[offset]: LF starts a new line, a tab moves to the
/// next column 8k + 1, every other character (CR too) moves one column.
TextPosition positionAt(std::string_view text, std::size_t offset);

/// "\"source\" (line L, column C)".
std::string positionText(std::string_view source, TextPosition position);

/// The character at text[offset] in double quotes ("]", "\n").
std::string doubleQuotedCharAt(std::string_view text, std::size_t offset);

/// The character at text[offset] in single quotes (':', '\233').
std::string singleQuotedCharAt(std::string_view text, std::size_t offset);

inline constexpr std::string_view kEndOfInput = "end of input";

std::string syntaxErrorText(std::string_view source, TextPosition position,
                            std::string_view unexpected, const std::vector<std::string>& expected);

}  // namespace velmo::config::detail
