/*
 * Decodes UTF-8 strictly, one character at a time, to find and strip white space in text that may
 * hold broken bytes. A malformed byte becomes U+FFFD of length 1, so scanning resumes at the very
 * next byte. Stripping trims the front first and then walks backwards, checking each step with the
 * same decoder.
 */
#include "velmo/testing/white_space_scan.h"

#include "velmo/types/unicode.h"

namespace velmo::testing::detail {

namespace {

constexpr CodePoint kInvalid{0xFFFD, 1};

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// pos must be less than text.size(). C0, C1 and F5 to FF are refused as lead bytes, since they
// start no valid sequence.
CodePoint decodeAt(std::string_view text, std::size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  if (text.size() - pos < length) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[pos + i]);
    if (!isContinuation(c)) return kInvalid;
    value = (value << 6) | (c & 0x3F);
  }
  // Rejects overlong forms, surrogates and values beyond Unicode. E0 80 80 decodes to 0, below the
  // minimum 0x800 for three bytes.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  return {value, length};
}

std::size_t nonAsciiWhiteSpaceLengthAt(std::string_view text, std::size_t pos) {
  CodePoint c = decodeAt(text, pos);
  return types::isWhiteSpace(c.value) ? c.length : 0;
}

std::string_view stripWhiteSpace(std::string_view text) {
  text = dropWhiteSpace(text);
  std::size_t end = text.size();
  while (end > 0) {
    // Back up to the start of the last character; at most three continuation bytes.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    CodePoint last = decodeAt(text, start);
    // The decoded character must end exactly at end. In "a" followed by a stray 80, backing up
    // reaches "a", whose length 1 stops short, so the stray byte is judged alone as invalid.
    if (start + last.length != end) start = end - 1, last = kInvalid;
    if (!types::isWhiteSpace(last.value)) break;
    end = start;
  }
  return text.substr(0, end);
}

}  // namespace velmo::testing::detail
