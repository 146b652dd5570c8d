// Typed reading of decoded JSON values with located errors: the shared pieces
// of the Competitive Companion readers. Every text here reaches the user.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "velmo/server/json_document.h"
#include "velmo/types/result.h"

namespace velmo::server {

/// One step from the document root: an object key or an array index.
using JsonPathStep = std::variant<std::string, std::size_t>;
/// The steps from the root to a value, outermost first.
using JsonPath = std::vector<JsonPathStep>;

struct JsonReadError {
  JsonPath path;
  std::string message;
};

template <typename T>
using JsonResult = Result<T, JsonReadError>;

/// "Object", "Array", "String", "Number", "Boolean" or "Null".
std::string_view jsonKindName(JsonValue value);

/// "expected <name>, encountered <kind of value>" at the path.
JsonReadError mismatchError(std::string_view expectedName, JsonValue value, JsonPath path);

/// "Error in $.key[2]: <message>" (keys after ".", indices in brackets).
std::string renderJsonReadError(const JsonReadError& error);

/// The path with one more step.
JsonPath childPath(const JsonPath& path, JsonPathStep step);

/// A string's text as decoded; any other kind is a mismatch naming "Text".
JsonResult<std::string> readJsonText(JsonValue value, const JsonPath& path);
/// The same, naming "String" in its mismatch.
JsonResult<std::string> readJsonString(JsonValue value, const JsonPath& path);
/// The object itself, its members unread; any other kind is a mismatch naming
/// "HashMap Text a".
JsonResult<JsonValue> readJsonMap(JsonValue value, const JsonPath& path);

/// The reader's result for the member key of the object at objectPath (the
/// last member of that key). An absent key fails at objectPath with
/// "key \"<key>\" not present"; a failing reader keeps its path and gets
/// "failed to parse field <key>: " before its message. The reader is called
/// as reader(value, path).
template <typename Reader>
auto requireField(JsonValue object, const JsonPath& objectPath, const std::string& key,
                  Reader&& reader) -> decltype(reader(object, objectPath)) {
  const std::optional<JsonValue> member = object.find(key);
  if (!member) {
    return unexpected(JsonReadError{objectPath, "key \"" + key + "\" not present"});
  }
  auto result = reader(*member, childPath(objectPath, key));
  if (!result) {
    JsonReadError error = std::move(result).error();
    error.message = "failed to parse field " + key + ": " + error.message;
    return unexpected(std::move(error));
  }
  return result;
}

/// Each element read in array order at path + index; the first failure is
/// returned unchanged. Any kind but an array is a mismatch naming "[a]".
template <typename Reader>
auto readJsonList(JsonValue value, const JsonPath& path, Reader&& reader)
    -> JsonResult<std::vector<std::decay_t<decltype(reader(value, path).value())>>> {
  using Element = std::decay_t<decltype(reader(value, path).value())>;
  if (!value.isArray()) return unexpected(mismatchError("[a]", value, path));
  std::vector<Element> elements;
  elements.reserve(value.size());
  std::size_t index = 0;
  for (const JsonValue item : value.elements()) {
    auto element = reader(item, childPath(path, index++));
    if (!element) return unexpected(std::move(element).error());
    elements.push_back(std::move(element).value());
  }
  return elements;
}

}  // namespace velmo::server
