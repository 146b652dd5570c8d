/*
 * Finds references in written XML text and replaces those that stand for a character it can work
 * out. The decoder asks referenceLength whether a complete reference starts at the current
 * position, then tries to expand it; one that cannot be expanded is copied and its offset
 * recorded. The printer applies the same length check at those offsets, so both directions agree
 * on what a reference is.
 */
#include "velmo/codelite/xml_text.h"

#include <array>
#include <optional>
#include <utility>

#include "velmo/types/unicode.h"

namespace velmo::codelite {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length of the name character at the offset, 0 when there is none.
std::size_t nameCharLength(std::string_view text, std::size_t at, bool first) {
  const char c = text[at];
  if (isAsciiLetter(c) || c == '_' || c == ':') return 1;
  if (isDigit(c) || c == '-' || c == '.') return first ? 0 : 1;
  if (static_cast<unsigned char>(c) < 0x80) return 0;
  const types::DecodedChar decoded = types::decodeUtf8At(text, at);
  return decoded.valid && isXmlChar(decoded.codePoint) ? decoded.length : 0;
}

// The code point of a character reference's digits, nothing past U+10FFFF.
std::optional<char32_t> codePoint(std::string_view digits, int base) {
  char32_t value = 0;
  for (const char c : digits) {
    // Setting bit 0x20 lower-cases a letter, so "F" and "f" both give 15. The digits must already
    // fit the base, which referenceLength has checked.
    const int digit = isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    // Testing after every digit keeps the value small enough that the next multiplication cannot
    // wrap in 32 bits, however many digits follow.
    if (value > 0x10FFFF) return std::nullopt;
  }
  return value;
}

// The character a reference stands for, when the reader expands it.
std::optional<char32_t> expansion(std::string_view reference) {
  static constexpr std::array<std::pair<std::string_view, char32_t>, 5> kPredefined{
      {{"&lt;", U'<'}, {"&gt;", U'>'}, {"&amp;", U'&'}, {"&quot;", U'"'}, {"&apos;", U'\''}}};
  for (const auto& [name, c] : kPredefined) {
    if (reference == name) return c;
  }
  if (!reference.starts_with("&#")) return std::nullopt;
  const bool hex = reference[2] == 'x';
  // Cuts off "&#" or "&#x" and the final ";": "&#x41;" has 6 characters, so 2 are taken from index
  // 3, giving "41".
  const std::string_view digits = reference.substr(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
  const std::optional<char32_t> c = codePoint(digits, hex ? 16 : 10);
  if (!c || !isXmlChar(*c)) return std::nullopt;
  return c;
}

}  // namespace

bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::size_t referenceLength(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '&') return 0;
  std::size_t end = at + 1;
  if (end < text.size() && text[end] == '#') {
    ++end;
    const bool hex = end < text.size() && text[end] == 'x';
    if (hex) ++end;
    const std::size_t digits = end;
    while (end < text.size() && (hex ? isHexDigit(text[end]) : isDigit(text[end]))) ++end;
    if (end == digits) return 0;
  } else {
    while (end < text.size()) {
      const std::size_t length = nameCharLength(text, end, end == at + 1);
      if (length == 0) break;
      end += length;
    }
    if (end == at + 1) return 0;
  }
  // Without the closing ";" the run is plain text, so "&lt" gives 0.
  return end < text.size() && text[end] == ';' ? end + 1 - at : 0;
}

DecodedXmlText decodeXmlReferences(std::string_view written) {
  DecodedXmlText decoded;
  decoded.text.reserve(written.size());
  for (std::size_t pos = 0; pos < written.size();) {
    const std::size_t length = referenceLength(written, pos);
    if (length == 0) {
      // The search starts past pos because a "&" that begins no reference may stand there; finding
      // it again would stop the loop from advancing. "a & b" is copied as "a " and then "& b".
      const std::size_t next = written.find('&', pos + 1);
      const std::size_t end = next == std::string_view::npos ? written.size() : next;
      decoded.text.append(written.substr(pos, end - pos));
      pos = end;
      continue;
    }
    const std::string_view reference = written.substr(pos, length);
    if (const std::optional<char32_t> c = expansion(reference)) {
      types::appendUtf8(decoded.text, *c);
    } else {
      // The offset is taken before appending and counts decoded text: in "&lt;&copy;" the second
      // reference is listed at 1, not 4.
      decoded.references.push_back(decoded.text.size());
      decoded.text.append(reference);
    }
    pos += length;
  }
  return decoded;
}

}  // namespace velmo::codelite
