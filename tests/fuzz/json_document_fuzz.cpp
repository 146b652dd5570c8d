// The compact decoder of request bodies reads any bytes as the JSON library's
// own tree does (with the depth bound its callback parser was given): the
// same bodies fail, with the same message, and the others hold the same
// values: kinds, strings, array elements in order, each key's last member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "velmo/server/json_document.h"

namespace {

using nlohmann::json;
using velmo::server::JsonDocument;
using velmo::server::JsonValue;

// The refusal text compared in the fuzz entry spells this bound out as 64, so changing one means
// changing both.
constexpr int kDepth = 64;

// Thrown from the parser callback to abandon the parse. It does not derive from json::exception,
// so its own catch clause can give it the decoder's wording.
struct TooDeep : std::exception {};

// Recurses through both trees together. Numbers are compared by kind alone, so 1 and 2 count as
// the same here.
bool same(JsonValue ours, const json& theirs) {
  switch (theirs.type()) {
    case json::value_t::null:
      return ours.kind() == JsonValue::Kind::Null;
    case json::value_t::boolean:
      return ours.kind() == JsonValue::Kind::Boolean;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return ours.kind() == JsonValue::Kind::Number;
    case json::value_t::string:
      return ours.isString() && ours.text() == theirs.get_ref<const std::string&>();
    case json::value_t::array: {
      if (!ours.isArray() || ours.size() != theirs.size()) return false;
      std::size_t index = 0;
      for (const JsonValue element : ours.elements()) {
        if (!same(element, theirs[index++])) return false;
      }
      return index == theirs.size();
    }
    case json::value_t::object: {
      // The library's object holds a repeated key once, so ours may be the larger: {"a":1,"a":2}
      // has one member there. Fewer members than theirs means that a key was lost.
      if (!ours.isObject() || ours.size() < theirs.size()) return false;
      bool known = true;
      // The sizes cannot prove equal key sets when keys repeat, so keys are checked both ways:
      // ours in theirs here, theirs in ours below.
      ours.forEachMember([&](std::string_view key, JsonValue) {
        known = known && theirs.contains(std::string(key));
      });
      if (!known) return false;
      for (const auto& [key, value] : theirs.items()) {
        const std::optional<JsonValue> member = ours.find(key);
        if (!member || !same(*member, value)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// Drops the library's bracketed prefix: "[json.exception.parse_error.101] parse error" becomes
// "parse error".
std::string withoutLeadIn(std::string_view message) {
  message.remove_prefix(message.find("] ") + 2);
  return std::string(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto ours = JsonDocument::decode(text, kDepth);
  std::string failure;
  json theirs;
  try {
    theirs = json::parse(text, [](int depth, json::parse_event_t, json&) {
      if (depth > kDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    failure = "values nested more than 64 levels deep";
  } catch (const json::exception& error) {
    failure = withoutLeadIn(error.what());
  }
  // An empty failure stands for a parse that succeeded, since both handlers store a text.
  if (failure.empty() != ours.ok()) std::abort();
  if (!ours) {
    if (ours.error().message != failure) std::abort();
    return 0;
  }
  if (!same(ours->root(), theirs)) std::abort();
  return 0;
}
