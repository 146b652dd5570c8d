/*
 * Turns a place in a parsed text into the wording of a syntax error. A byte offset becomes a line
 * and column, which go into the header line, and the character found there can be rendered in
 * either quoting style. The functions keep no state, so the same input gives the same text.
 */
#include "velmo/config/ini_syntax_error.h"

#include "velmo/types/unicode.h"
#include "velmo/util/escaped_text.h"

namespace velmo::config::detail {

TextPosition positionAt(std::string_view text, std::size_t offset) {
  TextPosition position;
  // Counts each character that starts before the offset, so an offset inside a multi-byte
  // character counts that character as passed. An offset beyond the end gives the position just
  // after the last character.
  for (std::size_t pos = 0; pos < offset && pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (c.codePoint == '\n') {
      ++position.line;
      position.column = 1;
    } else if (c.codePoint == '\t') {
      // Integer division drops to the start of the current 8-column block: columns 1 to 8 all give
      // 9, and column 9 gives 17.
      position.column = (position.column - 1) / 8 * 8 + 9;
    } else {
      ++position.column;
    }
    pos += c.length;
  }
  return position;
}

std::string positionText(std::string_view source, TextPosition position) {
  std::string text = "\"";
  text += source;
  text += "\" (line ";
  text += std::to_string(position.line);
  text += ", column ";
  text += std::to_string(position.column);
  text += ')';
  return text;
}

std::string doubleQuotedCharAt(std::string_view text, std::size_t offset) {
  const types::DecodedChar c = types::decodeUtf8At(text, offset);
  return util::quoteCodePoints(std::u32string(1, c.codePoint));
}

std::string singleQuotedCharAt(std::string_view text, std::size_t offset) {
  return util::quoteChar(types::decodeUtf8At(text, offset).codePoint);
}

std::string syntaxErrorText(std::string_view source, TextPosition position,
                            std::string_view unexpected, const std::vector<std::string>& expected) {
  std::string text = positionText(source, position) + ":\nunexpected " + std::string(unexpected);
  if (expected.empty()) return text;
  text += "\nexpecting ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Three items join as "A, B or C", two as "A or B", and a single one gets no separator.
    if (i > 0) text += i + 1 == expected.size() ? " or " : ", ";
    text += expected[i];
  }
  return text;
}

}  // namespace velmo::config::detail
