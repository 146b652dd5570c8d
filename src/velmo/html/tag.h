// One item of a tokenized HTML page, and the list that holds a page's items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velmo::html {

enum class TagKind : std::uint8_t { Open, Close, Text, Comment };

/// An attribute of an open tag. Name and value view text held elsewhere: the
/// page or the tag list the tag belongs to.
struct Attribute {
  std::string_view name;
  std::string_view value;

  bool operator==(const Attribute&) const = default;
};

/// An open tag (name, attributes in source order, duplicates kept), a close
/// tag (name), a text or a comment (text). A tag is a small view: its texts
/// and attributes live in the page or in the `Tags` that made it, and stay
/// valid as long as those do.
class Tag {
 public:
  Tag() = default;

  static Tag open(std::string_view name, std::span<const Attribute> attributes = {}) {
    return Tag(TagKind::Open, name, attributes);
  }
  static Tag close(std::string_view name) { return Tag(TagKind::Close, name, {}); }
  static Tag textItem(std::string_view text) { return Tag(TagKind::Text, text, {}); }
  static Tag comment(std::string_view text) { return Tag(TagKind::Comment, text, {}); }

  TagKind kind() const { return static_cast<TagKind>(kind_); }
  bool isText() const { return kind() == TagKind::Text; }
  /// The tag name of an open or close tag, letter case kept ("" for others).
  std::string_view name() const { return isMarkup() ? chars() : std::string_view(); }
  /// The text of a text or comment item ("" for others).
  std::string_view text() const { return isMarkup() ? std::string_view() : chars(); }
  std::span<const Attribute> attributes() const { return {attributes_, attributeCount_}; }

 private:
  Tag(TagKind kind, std::string_view chars, std::span<const Attribute> attributes);

  bool isMarkup() const { return kind() == TagKind::Open || kind() == TagKind::Close; }
  std::string_view chars() const { return {chars_, size_}; }

  // Pages are far below 4 GiB, so sizes fit in 32 bits and a tag in 24 bytes:
  // a page's tag list is most of the memory its parse takes.
  const char* chars_ = "";
  const Attribute* attributes_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t attributeCount_ : 30 = 0;
  std::uint32_t kind_ : 2 = static_cast<std::uint32_t>(TagKind::Text);
};

using TagSpan = std::span<const Tag>;

/// The items of a page in order, with the storage for what they do not view
/// in the page itself (decoded texts and values, attributes). Moving the list
/// keeps every tag valid.
class Tags {
 public:
  Tags() = default;
  Tags(Tags&&) noexcept = default;
  Tags& operator=(Tags&&) noexcept = default;

  std::size_t size() const { return tags_.size(); }
  bool empty() const { return tags_.empty(); }
  const Tag& operator[](std::size_t i) const { return tags_[i]; }
  const Tag& front() const { return tags_.front(); }
  const Tag* begin() const { return tags_.data(); }
  const Tag* end() const { return tags_.data() + tags_.size(); }
  operator TagSpan() const { return tags_; }

  /// Room for this many tags, so that adding them moves nothing.
  void reserve(std::size_t tags) { tags_.reserve(tags); }
  /// Appends the tag; its texts must outlive the list (or come from keep()).
  void add(Tag tag) { tags_.push_back(tag); }
  /// A copy of the text held by the list.
  std::string_view keep(std::string_view text);
  /// Room for `count` attributes that stays in place (the tokenizer takes
  /// the room for all of a page's attributes at once).
  std::span<Attribute> newAttributes(std::size_t count);

 private:
  std::vector<Tag> tags_;
  std::vector<std::unique_ptr<Attribute[]>> attributeBlocks_;
  std::span<Attribute> freeAttributes_;
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  std::span<char> freeText_;
};

}  // namespace velmo::html
