#include "velmo/html/tag_pattern.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/types/unicode.h"

namespace velmo::html {
namespace {

Tag readPattern(std::string_view pattern) {
  Tags tags = tokenize(pattern);
  if (tags.size() != 1) {
    throw std::logic_error("tag pattern is not exactly one tag: " + std::string(pattern));
  }
  return std::move(tags.front());
}

bool attributesSatisfied(const std::vector<Attribute>& wanted, const std::vector<Attribute>& have) {
  return std::all_of(wanted.begin(), wanted.end(), [&](const Attribute& pair) {
    return std::any_of(have.begin(), have.end(), [&](const Attribute& candidate) {
      if (pair.name.empty()) return pair.value == candidate.value;
      if (pair.value.empty()) return pair.name == candidate.name;
      return pair == candidate;
    });
  });
}

// The comparison rules, for a pattern and a tag in the same form.
bool sameForm(const Tag& pattern, const Tag& tag) {
  if (pattern.kind != tag.kind) return false;
  switch (tag.kind) {
    case TagKind::Open:
      return (pattern.name.empty() || pattern.name == tag.name) &&
             attributesSatisfied(pattern.attributes, tag.attributes);
    case TagKind::Close:
      return pattern.name.empty() || pattern.name == tag.name;
    case TagKind::Text:
    case TagKind::Comment:
    case TagKind::Warning:
      return pattern.text.empty() || pattern.text == tag.text;
    case TagKind::Position:
      return pattern.row == tag.row && pattern.column == tag.column;
  }
  return false;
}

// Whether the word is one of the value's runs of characters other than U+0020.
bool hasWord(std::string_view value, std::string_view word) {
  for (std::size_t pos = value.find(word); pos != std::string_view::npos;
       pos = value.find(word, pos + 1)) {
    const std::size_t end = pos + word.size();
    if ((pos == 0 || value[pos - 1] == ' ') && (end == value.size() || value[end] == ' '))
      return true;
  }
  return false;
}

}  // namespace

Tag toMatchForm(const Tag& tag) {
  Tag form = tag;
  form.name = types::toLowerSimple(tag.name);
  form.text = types::toLowerSimple(tag.text);
  form.attributes.clear();
  for (const Attribute& attribute : tag.attributes) {
    const std::string name = types::toLowerSimple(attribute.name);
    const std::string value = types::toLowerSimple(attribute.value);
    std::size_t pos = 0;
    while (pos < value.size()) {
      const std::size_t start = value.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      std::size_t end = value.find(' ', start);
      if (end == std::string::npos) end = value.size();
      form.attributes.push_back({name, value.substr(start, end - start)});
      pos = end;
    }
  }
  return form;
}

TagPattern::TagPattern(std::string_view pattern)
    : exact_(readPattern(pattern)), matchForm_(toMatchForm(exact_)) {}

// The same answer as comparing the match forms, without building the tag's
// form: pages have many tags and most fail on the name.
bool TagPattern::matches(const Tag& tag) const {
  const Tag& pattern = matchForm_;
  if (tag.kind != pattern.kind) return false;
  switch (tag.kind) {
    case TagKind::Open:
      if (!pattern.name.empty() && types::toLowerSimple(tag.name) != pattern.name) return false;
      return std::all_of(
          pattern.attributes.begin(), pattern.attributes.end(), [&](const Attribute& pair) {
            return std::any_of(
                tag.attributes.begin(), tag.attributes.end(), [&](const Attribute& attribute) {
                  if (!pair.name.empty() && types::toLowerSimple(attribute.name) != pair.name)
                    return false;
                  const std::string value = types::toLowerSimple(attribute.value);
                  if (pair.value.empty()) return value.find_first_not_of(' ') != std::string::npos;
                  return hasWord(value, pair.value);
                });
          });
    case TagKind::Close:
      return pattern.name.empty() || types::toLowerSimple(tag.name) == pattern.name;
    case TagKind::Text:
    case TagKind::Comment:
    case TagKind::Warning:
      return pattern.text.empty() || types::toLowerSimple(tag.text) == pattern.text;
    case TagKind::Position:
      return sameForm(pattern, tag);
  }
  return false;
}

bool TagPattern::matchesExactly(const Tag& tag) const { return sameForm(exact_, tag); }

bool tagMatches(const Tag& tag, std::string_view pattern) {
  return TagPattern(pattern).matches(tag);
}
bool tagDiffers(const Tag& tag, std::string_view pattern) { return !tagMatches(tag, pattern); }
bool tagMatchesExactly(const Tag& tag, std::string_view pattern) {
  return TagPattern(pattern).matchesExactly(tag);
}
bool tagDiffersExactly(const Tag& tag, std::string_view pattern) {
  return !tagMatchesExactly(tag, pattern);
}

}  // namespace velmo::html
