// A decoded JSON text held compactly for the readers of request bodies: one
// small node per value and key, and the strings' decoded text in one buffer.
// A tree of the JSON library's own values costs tens of bytes per empty array
// or object; this costs 8 bytes per node, and a value takes at least two
// bytes of text with its separator, so any body decodes into at most four
// times its size (and the text of its strings), in time linear in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/result.h"

namespace velmo::server {

class JsonDocument;

/// One value of a document, valid while the document lives where it is (a
/// moved document leaves its values behind); cheap to copy.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

  Kind kind() const;
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }

  /// A string's decoded text; empty for the other kinds.
  std::string_view text() const;

  /// An object's value for the key: of several members with that key, the
  /// last (as the JSON library's own objects keep it). None when no member
  /// has the key, or for the other kinds.
  std::optional<JsonValue> find(std::string_view key) const;

  /// The number of an array's elements or of an object's members (keys that
  /// repeat counted each time); 0 for the other kinds.
  std::size_t size() const;

  /// An array's elements in order; nothing for the other kinds.
  class Elements;
  Elements elements() const;

  /// Calls visit(key, value) for each member of an object in text order,
  /// repeated keys included; nothing for the other kinds.
  template <typename Visit>
  void forEachMember(Visit&& visit) const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* document, std::uint32_t node) : document_(document), node_(node) {}

  const JsonDocument* document_;
  std::uint32_t node_;
};

class JsonValue::Elements {
 public:
  class Iterator {
   public:
    JsonValue operator*() const { return {document_, node_}; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    friend class Elements;
    Iterator(const JsonDocument* document, std::uint32_t node) : document_(document), node_(node) {}
    const JsonDocument* document_;
    std::uint32_t node_;
  };

  Iterator begin() const { return {document_, begin_}; }
  Iterator end() const { return {document_, end_}; }

 private:
  friend class JsonValue;
  Elements(const JsonDocument* document, std::uint32_t begin, std::uint32_t end)
      : document_(document), begin_(begin), end_(end) {}
  const JsonDocument* document_;
  std::uint32_t begin_;
  std::uint32_t end_;
};

struct JsonDecodeError {
  enum class Kind {
    /// Not one JSON value, or a string that is not UTF-8: `message` is the
    /// JSON library's, without its "[json.exception.parse_error.101] " lead-in.
    Syntax,
    /// A value (or key) inside more than maxDepth arrays and objects.
    TooDeep,
    /// A text of kMaxTextBytes or more, which the nodes cannot index.
    TooLarge,
    /// A stop was requested before the end.
    Stopped,
  };
  Kind kind;
  std::string message;
  /// For Syntax: where the JSON library stopped (the offset past the last
  /// byte it read), or none when it refused a value it had read whole.
  std::optional<std::size_t> byte;
};

class JsonDocument {
 public:
  /// The length of the shortest text that decode refuses as TooLarge.
  static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 29;

  /// Decodes exactly one JSON value, white space around it allowed, as the
  /// JSON library decodes it; the first failure in text order wins. A stop
  /// request is seen at the next value.
  static Result<JsonDocument, JsonDecodeError> decode(std::string_view text, int maxDepth,
                                                      std::stop_token stop = {});

  JsonValue root() const { return {this, 0}; }

  JsonDocument(JsonDocument&&) = default;
  JsonDocument& operator=(JsonDocument&&) = default;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

 private:
  friend class JsonValue;
  friend class JsonDocumentBuilder;
  JsonDocument() = default;

  struct Node {
    /// A string's offset in text_; a container's node past its last one.
    std::uint32_t first;
    /// A JsonValue::Kind.
    std::uint32_t kind : 3;
    /// A string's length; a container's number of elements or members.
    std::uint32_t second : 29;

    JsonValue::Kind valueKind() const { return static_cast<JsonValue::Kind>(kind); }
    bool isContainer() const {
      return valueKind() == JsonValue::Kind::Array || valueKind() == JsonValue::Kind::Object;
    }
  };

  /// The node after the value at `node` and everything inside it.
  std::uint32_t after(std::uint32_t node) const {
    return nodes_[node].isContainer() ? nodes_[node].first : node + 1;
  }

  /// The values in text order, each container before what it holds; an
  /// object holds a key node (a string) before each member's value.
  std::vector<Node> nodes_;
  std::string text_;
};

template <typename Visit>
void JsonValue::forEachMember(Visit&& visit) const {
  if (!isObject()) return;
  const std::uint32_t end = document_->nodes_[node_].first;
  for (std::uint32_t key = node_ + 1; key < end; key = document_->after(key + 1)) {
    visit(JsonValue(document_, key).text(), JsonValue(document_, key + 1));
  }
}

}  // namespace velmo::server
