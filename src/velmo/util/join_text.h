// Joining texts with a separator, as lists in messages and option values need.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace velmo::util
