// The tokenizer reads any bytes; every item it gives is one the matchers and
// the printers can take.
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
      velmo::html::TagPattern("<div class='a b'>"), velmo::html::TagPattern("</pre>"),
      velmo::html::TagPattern("text"), velmo::html::TagPattern("<p x>")};
  for (const velmo::html::Tag& tag : tags) {
    // Texts are never empty and no item is of a kind the tokenizer never makes.
    if (tag.kind == velmo::html::TagKind::Text && tag.text.empty()) std::abort();
    if (tag.kind == velmo::html::TagKind::Warning || tag.kind == velmo::html::TagKind::Position) {
      std::abort();
    }
    for (const velmo::html::TagPattern& pattern : patterns) {
      (void)pattern.matches(tag);
      (void)pattern.matchesExactly(tag);
    }
  }
  (void)velmo::html::decodeCharacterReferences(page, true);
  return 0;
}
