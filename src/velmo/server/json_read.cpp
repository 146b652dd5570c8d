/*
 * Checks that a decoded JSON value has the kind a caller expects and, if not, describes the
 * mismatch with the path to it. The readers pass the value on or return a mismatchError carrying
 * the caller's path, which renderJsonReadError later turns into one line of text.
 */
#include "velmo/server/json_read.h"

namespace velmo::server {

std::string_view jsonKindName(JsonValue value) {
  switch (value.kind()) {
    case JsonValue::Kind::Object:
      return "Object";
    case JsonValue::Kind::Array:
      return "Array";
    case JsonValue::Kind::String:
      return "String";
    case JsonValue::Kind::Boolean:
      return "Boolean";
    case JsonValue::Kind::Null:
      return "Null";
    case JsonValue::Kind::Number:
      // Number leaves the switch so that the function ends in a return whatever the kind.
      break;
  }
  return "Number";
}

JsonReadError mismatchError(std::string_view expectedName, JsonValue value, JsonPath path) {
  std::string message = "expected ";
  message += expectedName;
  message += ", encountered ";
  message += jsonKindName(value);
  return {std::move(path), std::move(message)};
}

// The path "tests", 2, "input" gives "Error in $.tests[2].input: " and the message; an empty path
// gives "Error in $: ".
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

// Works on a copy, so sibling values can each extend the same parent path.
JsonPath childPath(const JsonPath& path, JsonPathStep step) {
  JsonPath child = path;
  child.push_back(std::move(step));
  return child;
}

namespace {

// The name affects only the error text, which is all that separates the two public string readers.
JsonResult<std::string> readString(std::string_view name, JsonValue value, const JsonPath& path) {
  if (!value.isString()) return unexpected(mismatchError(name, value, path));
  return std::string(value.text());
}

}  // namespace

JsonResult<std::string> readJsonText(JsonValue value, const JsonPath& path) {
  return readString("Text", value, path);
}

JsonResult<std::string> readJsonString(JsonValue value, const JsonPath& path) {
  return readString("String", value, path);
}

JsonResult<JsonValue> readJsonMap(JsonValue value, const JsonPath& path) {
  if (!value.isObject()) return unexpected(mismatchError("HashMap Text a", value, path));
  return value;
}

}  // namespace velmo::server
