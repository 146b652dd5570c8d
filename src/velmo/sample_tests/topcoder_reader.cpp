/*
 * Cuts tokens, doubles and quoted strings off the front of a text. Each reader drops leading white
 * space and returns its value with the unread remainder, which the caller passes to the next
 * reader. The slices point into the caller's text, which must outlive them.
 */
#include "velmo/sample_tests/topcoder_reader.h"

#include "velmo/sample_tests/decimal_number.h"

namespace velmo::sample_tests {

namespace {

const char kEndOfFile[] = "Unexpected end of file";

// pos must be below text.size(), because the byte there is read unchecked.
bool isTokenDelimiter(std::string_view text, std::size_t pos) {
  char c = text[pos];
  return c == '{' || c == '}' || c == '"' || c == ',' || detail::whiteSpaceLengthAt(text, pos) > 0;
}

}  // namespace

Result<std::string_view> expectChar(char c, std::string_view input) {
  input = detail::dropWhiteSpace(input);
  if (input.empty()) return unexpected(std::string(kEndOfFile));
  if (input.front() != c) {
    return unexpected("Expected char " + std::string(1, c) + "but found " +
                      detail::firstCharacter(input));
  }
  return input.substr(1);
}

TopcoderRead<std::string_view> readTopcoderToken(std::string_view input) {
  input = detail::dropWhiteSpace(input);
  if (input.empty()) return unexpected(std::string(kEndOfFile));
  std::size_t end = 0;
  while (end < input.size() && !isTokenDelimiter(input, end)) {
    // Moves by whole characters, so the delimiter test never starts inside a multi-byte one. For
    // "12, 3" the loop stops at end = 2 and leaves ", 3".
    end += detail::characterLengthAt(input, end);
  }
  return std::pair{input.substr(0, end), input.substr(end)};
}

TopcoderRead<double> readTopcoderDouble(std::string_view input) {
  input = detail::dropWhiteSpace(input);
  std::size_t length = scanDecimalNumber(input);
  if (length == 0) return unexpected(std::string("input does not start with a digit"));
  return std::pair{decimalNumberValue(input.substr(0, length)), input.substr(length)};
}

TopcoderRead<std::string_view> readTopcoderString(std::string_view input) {
  Result<std::string_view> opened = expectChar('"', input);
  if (!opened) return unexpected(opened.error());
  std::string_view rest = *opened;
  // The first quote after the opening one ends the string; directly after it, close is 0 and the
  // value is empty.
  std::size_t close = rest.find('"');
  if (close == std::string_view::npos) return unexpected(std::string(kEndOfFile));
  return std::pair{rest.substr(0, close), rest.substr(close + 1)};
}

}  // namespace velmo::sample_tests
