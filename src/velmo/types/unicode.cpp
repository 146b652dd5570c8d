#include "velmo/types/unicode.h"

#include <unicode/uchar.h>

namespace velmo::types {
namespace {

// The length of the well-formed sequence at pos, or 0 with failAt set to the
// offset of the first byte that cannot stand where it stands.
std::size_t wellFormedLength(std::string_view text, std::size_t pos, std::size_t& failAt) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    failAt = pos;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) {
      failAt = text.size() - 1;
      return 0;
    }
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (byte(pos + i) < low || byte(pos + i) > high) {
      failAt = pos + i;
      return 0;
    }
  }
  return length;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isIgnorableOrFormat(char32_t c) {
  const auto codePoint = static_cast<UChar32>(c);
  return u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_charType(codePoint) == U_FORMAT_CHAR;
}

DecodedChar decodeUtf8At(std::string_view text, std::size_t pos) {
  std::size_t failAt = 0;
  const std::size_t length = wellFormedLength(text, pos, failAt);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (length == 0) return {byte(pos), 1, false};
  char32_t c = length == 1 ? byte(pos) : byte(pos) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(pos + i) & 0x3F);
  return {c, length, true};
}

std::optional<std::size_t> findInvalidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t failAt = 0;
    const std::size_t length = wellFormedLength(text, pos, failAt);
    if (length == 0) return failAt;
    pos += length;
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const DecodedChar c = decodeUtf8At(text, begin);
    if (!c.valid || !isWhiteSpace(c.codePoint)) break;
    begin += c.length;
  }
  // The end is found going forwards: UTF-8 cannot be decoded backwards safely
  // when the text may hold invalid bytes.
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    const DecodedChar c = decodeUtf8At(text, pos);
    pos += c.length;
    if (!c.valid || !isWhiteSpace(c.codePoint)) end = pos;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string toLowerSimple(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++pos;
      continue;
    }
    const DecodedChar c = decodeUtf8At(text, pos);
    if (c.valid) {
      appendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c.codePoint))));
    } else {
      out += text[pos];
    }
    pos += c.length;
  }
  return out;
}

}  // namespace velmo::types
