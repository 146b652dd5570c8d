// The characters of XML text: which ones XML can hold, and the entity and
// character references the reader decodes or keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::codelite {

/// Whether XML 1.0 can hold the character (tab, line feed, carriage return and
/// the characters from U+0020 but the surrogates, U+FFFE and U+FFFF).
bool isXmlChar(char32_t c);

/// The length of the reference that starts at the offset: "&name;", "&#digits;"
/// or "&#xhex;", the name made of letters, digits, "_", ":", "-", "." and
/// characters beyond ASCII that XML holds, not starting with a digit, "-" or
/// "."; 0 when no reference starts there.
std::size_t referenceLength(std::string_view text, std::size_t at);

/// Text with references decoded as the reader does it.
struct DecodedXmlText {
  std::string text;
  /// The offsets in text of the references kept as written.
  std::vector<std::size_t> references;
};

/// The text of an attribute value or of character data as written, its
/// references decoded: the five predefined entities and character references
/// to characters XML holds become their characters; any other reference (an
/// entity the document declares, "&copy;", "&#0;") stays as written and is
/// listed. A "&" that starts no reference stays as it is.
DecodedXmlText decodeXmlReferences(std::string_view written);

}  // namespace velmo::codelite
