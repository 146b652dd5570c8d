// Internal to the sample-tests library: scanning UTF-8 text for the tool's white
// space without copying. Outputs of tens of megabytes go through these, so
// ASCII takes a fast path and only other bytes are decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/types/unicode.h"

namespace velmo::sample_tests::detail {

/// The byte length of the character that starts at pos (pos < text.size());
/// an invalid byte counts as one character.
inline std::size_t characterLengthAt(std::string_view text, std::size_t pos) {
  return static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : types::decodeUtf8At(text, pos).length;
}

std::size_t nonAsciiWhiteSpaceLengthAt(std::string_view text, std::size_t pos);

/// The byte length of the white-space character at pos, 0 when the character
/// there is no white space.
inline std::size_t whiteSpaceLengthAt(std::string_view text, std::size_t pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
  return nonAsciiWhiteSpaceLengthAt(text, pos);
}

/// The position of the first character at or after pos that is no white space.
inline std::size_t skipWhiteSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    std::size_t length = whiteSpaceLengthAt(text, pos);
    if (length == 0) break;
    pos += length;
  }
  return pos;
}

/// The text without white space at its start.
inline std::string_view dropWhiteSpace(std::string_view text) {
  return text.substr(skipWhiteSpace(text, 0));
}

/// The text without white space at either end.
std::string_view stripWhiteSpace(std::string_view text);

/// The UTF-8 bytes of the first character of a non-empty text.
inline std::string firstCharacter(std::string_view text) {
  return std::string(text.substr(0, characterLengthAt(text, 0)));
}

/// Calls visit(word) for every maximal run of non-white-space characters.
template <typename Visit>
void forEachWord(std::string_view text, Visit&& visit) {
  std::size_t pos = skipWhiteSpace(text, 0);
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && whiteSpaceLengthAt(text, pos) == 0) {
      pos += characterLengthAt(text, pos);
    }
    visit(text.substr(start, pos - start));
    pos = skipWhiteSpace(text, pos);
  }
}

/// Calls visit(line) for every line: split at line feeds only, a final line
/// feed adding no empty line, the empty text holding none.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

}  // namespace velmo::sample_tests::detail
