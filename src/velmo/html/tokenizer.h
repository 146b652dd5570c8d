// A tolerant HTML tokenizer: it reads any text, never fails and builds no
// tree, so the page parsers see the markup as the page wrote it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/html/tag.h"

namespace velmo::html {

/// The items of the page in source order:
/// - open tags with their attributes in source order (duplicates kept; an
///   attribute without a value has the empty value; values quoted with ' or "
///   or unquoted up to white space or ">");
/// - close tags; "<x/>" gives an open and a close tag;
/// - texts: each maximal run between two items, exactly as written (CR LF
///   kept), never empty; a "<" that starts no markup is text;
/// - comments ("<!--...-->") and other markup ("<!DOCTYPE ...>", "<?...?>"),
///   both as comments holding what stands between the delimiters.
/// Names keep their letter case. Named (full HTML5 table) and numeric
/// character references are decoded in texts and attribute values; an unknown
/// one stays as written. A tag cut off by the end of the page still counts.
/// Names, and texts and values without references, view the page: it must
/// outlive the list. The list takes at most 24 bytes per byte of page beyond
/// the page itself. A page longer than kLongestPage throws std::length_error.
Tags tokenize(std::string_view page);

inline constexpr std::size_t kLongestPage = (std::size_t{1} << 31) - 1;

/// The text with its character references decoded, as in a text item
/// (inAttribute: as in an attribute value, where a legacy reference without
/// ";" directly followed by a letter, a digit or "=" stays as written).
std::string decodeCharacterReferences(std::string_view text, bool inAttribute = false);

}  // namespace velmo::html
