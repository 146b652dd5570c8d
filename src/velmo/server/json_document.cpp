#include "velmo/server/json_document.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace velmo::server {

using Kind = JsonValue::Kind;
using Json = nlohmann::json;

JsonValue::Kind JsonValue::kind() const { return document_->nodes_[node_].valueKind(); }

std::string_view JsonValue::text() const {
  const JsonDocument::Node& node = document_->nodes_[node_];
  if (node.valueKind() != Kind::String) return {};
  return std::string_view(document_->text_).substr(node.first, node.second);
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
  std::optional<JsonValue> found;
  forEachMember([&](std::string_view memberKey, JsonValue value) {
    if (memberKey == key) found = value;
  });
  return found;
}

std::size_t JsonValue::size() const {
  const JsonDocument::Node& node = document_->nodes_[node_];
  return node.isContainer() ? node.second : 0;
}

JsonValue::Elements JsonValue::elements() const {
  if (!isArray()) return {document_, 0, 0};
  return {document_, node_ + 1, document_->nodes_[node_].first};
}

JsonValue::Elements::Iterator& JsonValue::Elements::Iterator::operator++() {
  node_ = document_->after(node_);
  return *this;
}

// The JSON library's events become nodes. Its own callback parser, which
// this replaces, searched the whole parent at the end of every object; here
// each event costs the same whatever came before.
class JsonDocumentBuilder {
 public:
  JsonDocumentBuilder(std::size_t textSize, int maxDepth, std::stop_token stop)
      : maxDepth_(static_cast<std::size_t>(maxDepth)), stop_(std::move(stop)) {
    // Each value takes a byte of text and a separator, a string's decoded
    // text is never longer than its quoted form: neither grows, and pages
    // reserved but never written take no memory.
    document_.nodes_.reserve(textSize / 2 + 1);
    document_.text_.reserve(textSize);
  }

  bool null() { return add(Kind::Null); }
  bool boolean(bool) { return add(Kind::Boolean); }
  bool number_integer(Json::number_integer_t) { return add(Kind::Number); }
  bool number_unsigned(Json::number_unsigned_t) { return add(Kind::Number); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return add(Kind::Number); }
  // A JSON text holds none; the library's own tree names them no kind of
  // ours either.
  bool binary(Json::binary_t&) { return add(Kind::Number); }
  bool string(Json::string_t& value) { return addString(value, true); }
  bool key(Json::string_t& value) { return addString(value, false); }
  bool start_object(std::size_t) { return open(Kind::Object); }
  bool start_array(std::size_t) { return open(Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
    std::string_view message = error.what();
    if (const std::size_t end = message.find("] ");
        message.starts_with('[') && end != std::string_view::npos) {
      message.remove_prefix(end + 2);
    }
    std::optional<std::size_t> byte;
    if (dynamic_cast<const Json::parse_error*>(&error) != nullptr) byte = position;
    failure_ = JsonDecodeError{JsonDecodeError::Kind::Syntax, std::string(message), byte};
    return false;
  }

  Result<JsonDocument, JsonDecodeError> finish(bool decoded) && {
    if (failure_) return unexpected(std::move(*failure_));
    if (!decoded) return unexpected(JsonDecodeError{JsonDecodeError::Kind::Syntax, "", {}});
    return std::move(document_);
  }

 private:
  // Every value and key passes here first, at the depth of the containers
  // open around it.
  bool admit() {
    if (stop_.stop_requested()) {
      failure_ = JsonDecodeError{JsonDecodeError::Kind::Stopped, "stopped", {}};
      return false;
    }
    if (open_.size() > maxDepth_) {
      failure_ =
          JsonDecodeError{JsonDecodeError::Kind::TooDeep,
                          "values nested more than " + std::to_string(maxDepth_) + " levels deep",
                          {}};
      return false;
    }
    return true;
  }

  // An object counts its keys, an array its values.
  void countIn(bool isValue) {
    if (open_.empty()) return;
    JsonDocument::Node& parent = document_.nodes_[open_.back()];
    if ((parent.valueKind() == Kind::Array) == isValue) ++parent.second;
  }

  bool add(Kind kind) {
    if (!admit()) return false;
    countIn(true);
    push(kind, 0, 0);
    return true;
  }

  bool addString(const std::string& value, bool isValue) {
    if (!admit()) return false;
    countIn(isValue);
    push(Kind::String, static_cast<std::uint32_t>(document_.text_.size()),
         static_cast<std::uint32_t>(value.size()));
    document_.text_ += value;
    return true;
  }

  bool open(Kind kind) {
    if (!add(kind)) return false;
    open_.push_back(static_cast<std::uint32_t>(document_.nodes_.size() - 1));
    return true;
  }

  bool close() {
    document_.nodes_[open_.back()].first = static_cast<std::uint32_t>(document_.nodes_.size());
    open_.pop_back();
    return true;
  }

  void push(Kind kind, std::uint32_t first, std::uint32_t second) {
    JsonDocument::Node node{};
    node.first = first;
    node.kind = static_cast<std::uint32_t>(kind);
    node.second = second;
    document_.nodes_.push_back(node);
  }

  JsonDocument document_;
  std::vector<std::uint32_t> open_;
  std::size_t maxDepth_;
  std::stop_token stop_;
  std::optional<JsonDecodeError> failure_;
};

Result<JsonDocument, JsonDecodeError> JsonDocument::decode(std::string_view text, int maxDepth,
                                                           std::stop_token stop) {
  if (text.size() >= kMaxTextBytes) {
    return unexpected(
        JsonDecodeError{JsonDecodeError::Kind::TooLarge,
                        "the text is " + std::to_string(kMaxTextBytes >> 20) + " MiB or larger",
                        {}});
  }
  JsonDocumentBuilder builder(text.size(), maxDepth, std::move(stop));
  const bool decoded = Json::sax_parse(text, &builder);
  return std::move(builder).finish(decoded);
}

}  // namespace velmo::server
