// Text forms of Topcoder type words ("int", "vString") and values ("a:vvint").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velmo/types/option.h"
#include "velmo/types/problem.h"

namespace velmo::types {

std::optional<TopcoderValue> parseTopcoderValue(std::string_view text);

template <>
struct Option<TopcoderType> {
  static std::string toString(TopcoderType type);
  static std::optional<TopcoderType> fromString(std::string_view text);
};

template <>
struct Option<TopcoderValue> {
  static std::string toString(const TopcoderValue& value);
  static std::optional<TopcoderValue> fromString(std::string_view text) {
    return parseTopcoderValue(text);
  }
};

}  // namespace velmo::types
