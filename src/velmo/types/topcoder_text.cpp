#include "velmo/types/topcoder_text.h"

namespace velmo::types {

std::string Option<TopcoderType>::toString(TopcoderType type) {
  switch (type) {
    case TopcoderType::TCInt:
      return "int";
    case TopcoderType::TCLong:
      return "long";
    case TopcoderType::TCDouble:
      return "double";
    case TopcoderType::TCString:
      return "String";
  }
  return "int";
}

std::optional<TopcoderType> Option<TopcoderType>::fromString(std::string_view text) {
  if (text == "int") return TopcoderType::TCInt;
  if (text == "long") return TopcoderType::TCLong;
  if (text == "double") return TopcoderType::TCDouble;
  if (text == "String" || text == "string") return TopcoderType::TCString;
  return std::nullopt;
}

std::string Option<TopcoderValue>::toString(const TopcoderValue& value) {
  std::string text = value.tcValueName;
  text += ':';
  if (value.tcValueDimension > 0)
    text.append(static_cast<std::size_t>(value.tcValueDimension), 'v');
  text += Option<TopcoderType>::toString(value.tcValueType);
  return text;
}

std::optional<TopcoderValue> parseTopcoderValue(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view type = text.substr(colon + 1);
  const std::size_t dimension = std::min(type.find_first_not_of('v'), type.size());
  const std::optional<TopcoderType> word = Option<TopcoderType>::fromString(type.substr(dimension));
  if (!word) return std::nullopt;
  return TopcoderValue{std::string(text.substr(0, colon)), *word,
                       static_cast<std::int64_t>(dimension)};
}

}  // namespace velmo::types
