#include "velmo/server/json_read.h"

namespace velmo::server {

std::string_view jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "Object";
    case Json::value_t::array:
      return "Array";
    case Json::value_t::string:
      return "String";
    case Json::value_t::boolean:
      return "Boolean";
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "Null";
    default:
      return "Number";
  }
}

JsonReadError mismatchError(std::string_view expectedName, const Json& value, JsonPath path) {
  std::string message = "expected ";
  message += expectedName;
  message += ", encountered ";
  message += jsonKindName(value);
  return {std::move(path), std::move(message)};
}

std::string renderJsonReadError(const JsonReadError& error) {
  std::string text = "Error in $";
  for (const JsonPathStep& step : error.path) {
    if (const auto* key = std::get_if<std::string>(&step)) {
      text += '.';
      text += *key;
    } else {
      text += '[';
      text += std::to_string(std::get<std::size_t>(step));
      text += ']';
    }
  }
  text += ": ";
  text += error.message;
  return text;
}

JsonPath childPath(const JsonPath& path, JsonPathStep step) {
  JsonPath child = path;
  child.push_back(std::move(step));
  return child;
}

namespace {

JsonResult<std::string> readString(std::string_view name, const Json& value, const JsonPath& path) {
  if (!value.is_string()) return unexpected(mismatchError(name, value, path));
  return value.get<std::string>();
}

}  // namespace

JsonResult<std::string> readJsonText(const Json& value, const JsonPath& path) {
  return readString("Text", value, path);
}

JsonResult<std::string> readJsonString(const Json& value, const JsonPath& path) {
  return readString("String", value, path);
}

JsonResult<const Json*> readJsonMap(const Json& value, const JsonPath& path) {
  if (!value.is_object()) return unexpected(mismatchError("HashMap Text a", value, path));
  return &value;
}

}  // namespace velmo::server
