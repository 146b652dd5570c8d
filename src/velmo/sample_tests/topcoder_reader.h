// Reader of the text form of Topcoder values that the generated test programs
// write: bare tokens, double-quoted strings and brace-enclosed lists nested
// once per dimension, white space allowed around every brace and comma.
//
// A reader takes the remaining input and gives either a failure message or the
// value with the input after it. Values of tokens and strings are slices of the
// input; nothing is copied.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/types/result.h"

namespace velmo::sample_tests {

/// A value read and the input that follows it.
template <typename T>
using TopcoderRead = Result<std::pair<T, std::string_view>>;

/// Skips white space and consumes the character c: "Unexpected end of file",
/// or "Expected char " + c + "but found " + the character found.
Result<std::string_view> expectChar(char c, std::string_view input);

/// The run of characters up to white space, a brace, a double quote or a comma
/// (empty when one of those comes first). Fails only at the end of the input.
TopcoderRead<std::string_view> readTopcoderToken(std::string_view input);

/// A decimal number with optional sign, fraction and exponent; fails with
/// "input does not start with a digit". Far out of range it is an infinity or zero.
TopcoderRead<double> readTopcoderDouble(std::string_view input);

/// The characters between two double quotes, taken as they are (no escapes).
TopcoderRead<std::string_view> readTopcoderString(std::string_view input);

/// Turns a reader of elements into a reader of "{e1, e2, ...}"; "{}" is the
/// empty list. Fails with the first message, its own ("Unexpected character "
/// + the character, "Unexpected end of file", expectChar's) or the element's.
template <typename ElementReader>
auto readTopcoderList(ElementReader readElement) {
  using Element = std::decay_t<decltype(readElement(std::string_view()).value().first)>;
  return [readElement](std::string_view input) -> TopcoderRead<std::vector<Element>> {
    Result<std::string_view> opened = expectChar('{', input);
    if (!opened) return unexpected(opened.error());
    std::string_view rest = *opened;
    std::vector<Element> elements;
    for (;;) {
      rest = detail::dropWhiteSpace(rest);
      if (rest.empty()) return unexpected(std::string("Unexpected end of file"));
      if (rest.front() == '}') break;
      bool separated = rest.front() == ',';
      if (separated == elements.empty()) {
        return unexpected("Unexpected character " + detail::firstCharacter(rest));
      }
      if (separated) rest.remove_prefix(1);
      auto element = readElement(rest);
      if (!element) return unexpected(element.error());
      elements.push_back(std::move(element->first));
      rest = element->second;
    }
    Result<std::string_view> closed = expectChar('}', rest);
    if (!closed) return unexpected(closed.error());
    return std::pair{std::move(elements), *closed};
  };
}

/// Runs a reader on a whole text and drops what remains after the value.
template <typename Reader>
auto runTopcoderParser(const Reader& reader, std::string_view text)
    -> Result<std::decay_t<decltype(reader(text).value().first)>> {
  auto read = reader(text);
  if (!read) return unexpected(read.error());
  return std::move(read->first);
}

}  // namespace velmo::sample_tests
