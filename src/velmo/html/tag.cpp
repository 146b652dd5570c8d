#include "velmo/html/tag.h"

#include <algorithm>
#include <cstring>

namespace velmo::html {
namespace {

// Decoded texts are copied into blocks of this size; a text of more than a
// quarter of a block gets a block of its own, so at most a quarter of the
// blocks' room is ever left unused.
constexpr std::size_t kTextBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kAttributeBlock = 64;

}  // namespace

Tag::Tag(TagKind kind, std::string_view chars, std::span<const Attribute> attributes)
    : chars_(chars.data()),
      attributes_(attributes.data()),
      size_(static_cast<std::uint32_t>(chars.size())),
      attributeCount_(static_cast<std::uint32_t>(attributes.size())),
      kind_(static_cast<std::uint32_t>(kind)) {}

std::string_view Tags::keep(std::string_view text) {
  if (text.empty()) return {};
  char* at = nullptr;
  if (text.size() > kTextBlockBytes / 4) {
    textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    at = textBlocks_.back().get();
  } else {
    if (text.size() > freeText_.size()) {
      textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlockBytes));
      freeText_ = {textBlocks_.back().get(), kTextBlockBytes};
    }
    at = freeText_.data();
    freeText_ = freeText_.subspan(text.size());
  }
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

std::span<Attribute> Tags::newAttributes(std::size_t count) {
  if (count == 0) return {};
  if (count > freeAttributes_.size()) {
    const std::size_t size = std::max(count, kAttributeBlock);
    attributeBlocks_.push_back(std::make_unique_for_overwrite<Attribute[]>(size));
    freeAttributes_ = {attributeBlocks_.back().get(), size};
  }
  std::span<Attribute> taken = freeAttributes_.first(count);
  freeAttributes_ = freeAttributes_.subspan(count);
  return taken;
}

}  // namespace velmo::html
