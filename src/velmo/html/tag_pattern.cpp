/*
 * Tests a tag against a pattern that is itself written as one HTML tag. The constructor parses the
 * pattern once and keeps two forms of it: the tag as parsed, which matchesExactly compares with
 * letter case and whole values intact, and a lower-cased form with attribute values split into
 * words, which matches uses. In both, an empty tag name or text in the pattern accepts anything.
 * The free functions at the end build a pattern for a single call.
 */
#include "velmo/html/tag_pattern.h"

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/types/unicode.h"

namespace velmo::html {
namespace {

// The tags may view the pattern's characters, so the caller keeps those alive. An empty pattern
// and one such as "<a>x", a tag and a text, both throw.
Tags readPattern(std::string_view pattern) {
  Tags tags = tokenize(pattern);
  if (tags.size() != 1) {
    throw std::logic_error("tag pattern is not exactly one tag: " + std::string(pattern));
  }
  return tags;
}

// Order does not matter, one attribute may satisfy several wanted pairs, and extra attributes of
// the tag are ignored.
bool attributesSatisfied(std::span<const Attribute> wanted, std::span<const Attribute> have) {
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
  if (pattern.kind() != tag.kind()) return false;
  switch (tag.kind()) {
    case TagKind::Open:
      return (pattern.name().empty() || pattern.name() == tag.name()) &&
             attributesSatisfied(pattern.attributes(), tag.attributes());
    case TagKind::Close:
      return pattern.name().empty() || pattern.name() == tag.name();
    case TagKind::Text:
    case TagKind::Comment:
      return pattern.text().empty() || pattern.text() == tag.text();
  }
  return false;
}

// Whether the text, lower-cased, is `lower`; ASCII texts (most names) are
// compared without making the lower-cased copy.
bool lowersTo(std::string_view text, std::string_view lower) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    // The argument lower must be lower-cased already, as only the text is folded; the
    // four-iterator std::equal also returns false when the lengths differ.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  }
  return types::toLowerSimple(text) == lower;
}

// Whether the word is one of the value's runs of characters other than U+0020.
bool hasWord(std::string_view value, std::string_view word) {
  // With "red" in "redhat red", the hit at 0 is followed by "h" and fails; the search from 1 then
  // finds the one at 7, which ends the value.
  for (std::size_t pos = value.find(word); pos != std::string_view::npos;
       pos = value.find(word, pos + 1)) {
    const std::size_t end = pos + word.size();
    if ((pos == 0 || value[pos - 1] == ' ') && (end == value.size() || value[end] == ' '))
      return true;
  }
  return false;
}

}  // namespace

// Makes one pair of each word of an attribute value: class="A b" becomes class=a and class=b. An
// attribute whose value is empty or only spaces leaves no pair, so in a pattern it asks for
// nothing.
Tags toMatchForm(const Tag& tag) {
  Tags form;
  const std::string name = types::toLowerSimple(tag.name());
  const std::string text = types::toLowerSimple(tag.text());
  std::vector<Attribute> pairs;
  for (const Attribute& attribute : tag.attributes()) {
    const std::string_view pairName = form.keep(types::toLowerSimple(attribute.name));
    const std::string value = types::toLowerSimple(attribute.value);
    std::size_t pos = 0;
    while (pos < value.size()) {
      const std::size_t start = value.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      std::size_t end = value.find(' ', start);
      if (end == std::string::npos) end = value.size();
      pairs.push_back({pairName, form.keep(std::string_view(value).substr(start, end - start))});
      pos = end;
    }
  }
  // The pairs are gathered in a vector first because newAttributes needs their count; the copy
  // lives in form and outlasts this function's locals.
  std::span<Attribute> kept = form.newAttributes(pairs.size());
  std::copy(pairs.begin(), pairs.end(), kept.begin());
  switch (tag.kind()) {
    case TagKind::Open:
      form.add(Tag::open(form.keep(name), kept));
      break;
    case TagKind::Close:
      form.add(Tag::close(form.keep(name)));
      break;
    case TagKind::Text:
      form.add(Tag::textItem(form.keep(text)));
      break;
    case TagKind::Comment:
      form.add(Tag::comment(form.keep(text)));
      break;
  }
  return form;
}

// Members are initialized in declaration order: source first, as exact is parsed from this copy
// and may view it, then matchForm, made from exact.
struct TagPattern::Forms {
  explicit Forms(std::string_view pattern)
      : source(pattern), exact(readPattern(source)), matchForm(toMatchForm(exact.front())) {}

  const std::string source;
  const Tags exact;
  const Tags matchForm;
};

TagPattern::TagPattern(std::string_view pattern) : forms_(std::make_shared<Forms>(pattern)) {}

// The same answer as comparing the match forms, without building the tag's
// form: pages have many tags and most fail on the name.
bool TagPattern::matches(const Tag& tag) const {
  const Tag& pattern = forms_->matchForm.front();
  if (tag.kind() != pattern.kind()) return false;
  switch (tag.kind()) {
    case TagKind::Open:
      if (!pattern.name().empty() && !lowersTo(tag.name(), pattern.name())) return false;
      return std::all_of(
          pattern.attributes().begin(), pattern.attributes().end(), [&](const Attribute& pair) {
            // Each wanted word may come from a different place, so class="b a" in the pattern
            // matches class="a b c" in the tag.
            return std::any_of(tag.attributes().begin(), tag.attributes().end(),
                               [&](const Attribute& attribute) {
                                 if (!pair.name.empty() && !lowersTo(attribute.name, pair.name))
                                   return false;
                                 const std::string value = types::toLowerSimple(attribute.value);
                                 if (pair.value.empty())
                                   return value.find_first_not_of(' ') != std::string::npos;
                                 return hasWord(value, pair.value);
                               });
          });
    case TagKind::Close:
      return pattern.name().empty() || lowersTo(tag.name(), pattern.name());
    case TagKind::Text:
    case TagKind::Comment:
      return pattern.text().empty() || lowersTo(tag.text(), pattern.text());
  }
  return false;
}

bool TagPattern::matchesExactly(const Tag& tag) const {
  return sameForm(forms_->exact.front(), tag);
}

// The pattern is parsed on each call; to test many tags, hold one TagPattern instead.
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
