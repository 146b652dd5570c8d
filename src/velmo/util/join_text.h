// Joining texts with a separator, as lists in messages and option values need,
// and lines of generated sources, each ended by one line feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::util {

/// The items in order with the separator between each two; "" for no items.
/// Items are anything a std::string can be appended with (strings, views).
template <typename Items>
std::string joinText(const Items& items, std::string_view separator) {
  std::string text;
  bool first = true;
  for (const auto& item : items) {
    if (!first) text += separator;
    first = false;
    text += item;
  }
  return text;
}

/// The text followed by exactly one line feed.
std::string terminatedLine(std::string_view text);

/// Every line followed by its own line feed.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace velmo::util
