// Letter case of ASCII only, for the names that protocols and markup fix in
// ASCII (HTTP header fields, HTML tag names, URL schemes): no other byte of a
// UTF-8 text changes.
#pragma once

#include <string_view>

namespace velmo::types {

/// 'A'..'Z' as 'a'..'z'; every other byte as it is.
constexpr char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether text begins with prefix, ASCII letters compared without case.
constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

/// Whether the texts are equal, ASCII letters compared without case.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithIgnoringAsciiCase(a, b);
}

}  // namespace velmo::types
