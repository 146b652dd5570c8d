// The tokenizer reads any bytes; every item it gives is one the matchers can
// take, and the case-blind matcher agrees with its definition (the exact
// comparison of match forms, for patterns that are their own match form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velmo/html/tag_pattern.h"
#include "velmo/html/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const velmo::html::Tags tags = velmo::html::tokenize(page);
  static const velmo::html::TagPattern patterns[] = {
      velmo::html::TagPattern("<div class=a id=b>"), velmo::html::TagPattern("</pre>"),
      velmo::html::TagPattern("text"), velmo::html::TagPattern("<a>"),
      velmo::html::TagPattern("<p class=\u00e9>")};
  const auto inPage = [&](std::string_view text) {
    return text.empty() || (text.data() >= page.data() && text.end() <= page.end());
  };
  for (const velmo::html::Tag& tag : tags) {
    // Texts are never empty; names are never decoded, so they view the page.
    if (tag.isText() && tag.text().empty()) std::abort();
    if (!inPage(tag.name())) std::abort();
    for (const velmo::html::Attribute& attribute : tag.attributes()) {
      if (!inPage(attribute.name)) std::abort();
    }
    const velmo::html::Tags form = velmo::html::toMatchForm(tag);
    for (const velmo::html::TagPattern& pattern : patterns) {
      if (pattern.matches(tag) != pattern.matchesExactly(form.front())) std::abort();
      (void)pattern.matchesExactly(tag);
    }
  }
  (void)velmo::html::decodeCharacterReferences(page, true);
  return 0;
}
