// Characters that show as nothing or change how the text around them shows,
// as ranges of code points: what names from outside must not hold and what
// printed outside text escapes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "velmo/types/unicode.h"

namespace velmo::test_support {

/// Combining grapheme joiner, Hangul and Mongolian fillers and separators,
/// Khmer inherent vowels, word joiner and invisible operators, deprecated
/// format characters, variation selectors, interlinear annotation, shorthand
/// format controls, musical symbol formatting, tags, and the bidirectional
/// and zero-width controls printed raw before.
inline const std::vector<std::pair<char32_t, char32_t>> kInvisibleRanges = {
    {0x034F, 0x034F},   {0x115F, 0x1160}, {0x17B4, 0x17B5},   {0x180E, 0x180E},
    {0x2060, 0x2064},   {0x206A, 0x206F}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF}, {0x202E, 0x202E}, {0x2066, 0x2066},   {0x200B, 0x200B},
};

/// Every code point of the ranges, as UTF-8.
inline std::vector<std::pair<char32_t, std::string>> invisibleCharacters() {
  std::vector<std::pair<char32_t, std::string>> characters;
  for (const auto& [first, last] : kInvisibleRanges) {
    for (char32_t c = first; c <= last; ++c) {
      std::string text;
      types::appendUtf8(text, c);
      characters.emplace_back(c, std::move(text));
    }
  }
  return characters;
}

}  // namespace velmo::test_support
