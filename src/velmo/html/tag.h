// One item of a tokenized HTML page.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmo::html {

enum class TagKind { Open, Close, Text, Comment, Warning, Position };

struct Attribute {
  std::string name;
  std::string value;

  bool operator==(const Attribute&) const = default;
};

/// An open tag (name, attributes in source order, duplicates kept), a close
/// tag (name), a text or a comment (text). Warnings and positions exist for the
/// matchers' sake; the tokenizer makes neither.
struct Tag {
  TagKind kind = TagKind::Text;
  /// The tag name of an open or close tag, letter case kept.
  std::string name;
  std::vector<Attribute> attributes;
  /// The text of a text, comment or warning item.
  std::string text;
  int row = 0;
  int column = 0;

  bool operator==(const Tag&) const = default;

  static Tag open(std::string name, std::vector<Attribute> attributes = {}) {
    return {TagKind::Open, std::move(name), std::move(attributes), {}, 0, 0};
  }
  static Tag close(std::string name) { return {TagKind::Close, std::move(name), {}, {}, 0, 0}; }
  static Tag textItem(std::string text) { return {TagKind::Text, {}, {}, std::move(text), 0, 0}; }
  static Tag comment(std::string text) { return {TagKind::Comment, {}, {}, std::move(text), 0, 0}; }

  bool isText() const { return kind == TagKind::Text; }
};

using Tags = std::vector<Tag>;

}  // namespace velmo::html
