// Conversion of configuration values to and from their text in a configuration file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::types {

/// Option<T>::toString writes a value; Option<T>::fromString reads one and is
/// empty when the text is not a valid form. Specialised for each value type.
template <typename T>
struct Option;

template <>
struct Option<bool> {
  static std::string toString(bool value);
  static std::optional<bool> fromString(std::string_view text);
};

template <>
struct Option<std::int64_t> {
  static std::string toString(std::int64_t value);
  static std::optional<std::int64_t> fromString(std::string_view text);
};

template <>
struct Option<double> {
  static std::string toString(double value);
  static std::optional<double> fromString(std::string_view text);
};

template <>
struct Option<std::string> {
  static std::string toString(const std::string& value) { return value; }
  static std::optional<std::string> fromString(std::string_view text) { return std::string(text); }
};

/// Splits at every "," and trims each part of white space (isWhiteSpace).
std::vector<std::string> splitAndTrimList(std::string_view text);

template <typename T>
struct Option<std::vector<T>> {
  static std::string toString(const std::vector<T>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ',';
      out += Option<T>::toString(values[i]);
    }
    return out;
  }
  static std::optional<std::vector<T>> fromString(std::string_view text) {
    std::vector<T> values;
    for (const std::string& part : splitAndTrimList(text)) {
      std::optional<T> value = Option<T>::fromString(part);
      if (!value) return std::nullopt;
      values.push_back(std::move(*value));
    }
    return values;
  }
};

}  // namespace velmo::types
