// Finding places in a tag list by example: a pattern is one tag written in
// HTML ("<div class=title>", "</pre>", "<meta property=og:title").
#pragma once

#include <memory>
#include <string_view>

#include "velmo/html/tag.h"

namespace velmo::html {

/// A pattern read once. Reading a text that is not exactly one tag is a
/// defect of the program's own patterns: it throws std::logic_error naming it.
class TagPattern {
 public:
  explicit TagPattern(std::string_view pattern);

  /// Letter case ignored (simple Unicode lower-casing) and every attribute
  /// value taken as its words (runs of characters other than U+0020): an open
  /// tag matches when the pattern's name is empty or equal and every (name,
  /// word) pair of the pattern is among the tag's; an empty pattern name asks
  /// for the word among any attribute's, an empty word only for the name.
  bool matches(const Tag& tag) const;

  /// Names and whole values compared as written: the tag's name equals the
  /// pattern's and every pattern attribute is on the tag with that value.
  bool matchesExactly(const Tag& tag) const;

 private:
  struct Forms;
  // Shared, so that patterns copy cheaply; the pattern's own text is kept
  // with the tags that view it.
  std::shared_ptr<const Forms> forms_;
};

/// The tag with every name and text lower-cased and every attribute replaced
/// by one (name, word) pair per word of its value, as a list of that one tag.
Tags toMatchForm(const Tag& tag);

bool tagMatches(const Tag& tag, std::string_view pattern);
bool tagDiffers(const Tag& tag, std::string_view pattern);
bool tagMatchesExactly(const Tag& tag, std::string_view pattern);
bool tagDiffersExactly(const Tag& tag, std::string_view pattern);

}  // namespace velmo::html
