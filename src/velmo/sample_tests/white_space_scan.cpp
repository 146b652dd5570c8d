#include "velmo/sample_tests/white_space_scan.h"

namespace velmo::sample_tests::detail {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isWhiteSpaceCharacter(const types::DecodedChar& c) {
  return c.valid && types::isWhiteSpace(c.codePoint);
}

}  // namespace

std::size_t nonAsciiWhiteSpaceLengthAt(std::string_view text, std::size_t pos) {
  types::DecodedChar c = types::decodeUtf8At(text, pos);
  return isWhiteSpaceCharacter(c) ? c.length : 0;
}

std::string_view stripWhiteSpace(std::string_view text) {
  text = dropWhiteSpace(text);
  // The end is found going backwards so that a long output is not decoded
  // twice: a valid sequence is recognised from its lead byte whatever precedes it.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           isContinuation(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    types::DecodedChar last = types::decodeUtf8At(text, start);
    if (start + last.length != end || !isWhiteSpaceCharacter(last)) break;
    end = start;
  }
  return text.substr(0, end);
}

}  // namespace velmo::sample_tests::detail
