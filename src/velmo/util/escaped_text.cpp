/*
 * Turns code points into printable ASCII for quoted messages, and separately makes outside text
 * printable while keeping its ordinary non-ASCII letters. The quoting of whole texts carries the
 * Escape that appendEscaped returns to the next character, where needsSeparator decides whether \&
 * must come between. escapeControlCharacters shares none of this and works on the UTF-8 input
 * directly.
 */
#include "velmo/util/escaped_text.h"

#include <array>

#include "velmo/types/unicode.h"

namespace velmo::util {
namespace {

// Indexed by the code itself, 0 to 31, so the order is fixed: entry 10 is "n", which shows a line
// feed as \n.
constexpr std::array<const char*, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",   "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// ShiftOut stands apart because SO is the only control name that begins another one, SOH.
enum class Escape { None, Decimal, ShiftOut };

// Appends one character and says which escape it used, so that the next
// character can be kept apart from it.
Escape appendEscaped(std::string& out, char32_t c, char quote) {
  if (c == static_cast<char32_t>(quote) || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
    return Escape::None;
  }
  if (c >= 32 && c <= 126) {
    out += static_cast<char>(c);
    return Escape::None;
  }
  out += '\\';
  if (c < 32) {
    out += kControlNames[c];
    return c == 14 ? Escape::ShiftOut : Escape::None;
  }
  if (c == 127) {
    out += "DEL";
    return Escape::None;
  }
  out += std::to_string(static_cast<unsigned long>(c));
  return Escape::Decimal;
}

// An escape followed by characters that would read as part of it gets "\&".
bool needsSeparator(Escape previous, char32_t next) {
  if (previous == Escape::Decimal) return next >= '0' && next <= '9';
  // Code 14 followed by H would otherwise print as \SOH, the form of code 1; with the separator it
  // is \SO\&H.
  if (previous == Escape::ShiftOut) return next == 'H';
  return false;
}

}  // namespace

std::string quoteCodePoints(std::u32string_view text) {
  std::string out = "\"";
  Escape previous = Escape::None;
  for (char32_t c : text) {
    if (needsSeparator(previous, c)) out += "\\&";
    previous = appendEscaped(out, c, '"');
  }
  out += '"';
  return out;
}

std::string quoteText(std::string_view utf8) {
  std::u32string codePoints;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const types::DecodedChar c = types::decodeUtf8At(utf8, pos);
    codePoints += c.codePoint;
    pos += c.length;
  }
  return quoteCodePoints(codePoints);
}

std::string quoteChar(char32_t c) {
  std::string out = "'";
  appendEscaped(out, c, '\'');
  out += '\'';
  return out;
}

std::string escapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (!c.valid || c.codePoint < 0x20 || c.codePoint == 0x7f) {
      // A valid control here is a single byte in UTF-8, so this byte is the whole character: ESC
      // gives \x1b.
      const auto byte = static_cast<unsigned char>(text[pos]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else if ((c.codePoint >= 0x80 && c.codePoint <= 0x9f) || c.codePoint == 0x2028 ||
               c.codePoint == 0x2029 || types::isIgnorableOrFormat(c.codePoint)) {
      // \uhhhh, or \Uhhhhhhhh beyond the first plane.
      const int digits = c.codePoint > 0xFFFF ? 8 : 4;
      out += digits == 8 ? "\\U" : "\\u";
      for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(c.codePoint >> shift) & 15];
    } else {
      out.append(text.substr(pos, c.length));
    }
    pos += c.length;
  }
  return out;
}

}  // namespace velmo::util
