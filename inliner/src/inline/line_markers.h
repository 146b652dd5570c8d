// Line markers: #line directives that exist only in the builder's work file
// inlined.cpp, so that clang names the file and line each piece of inlined
// text came from (the solution, main.cpp, a library header or source). The
// optimizer removes exactly what was inserted, so the submission never sees
// them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::internal {

/// Text to insert before the byte at offset of a plain text.
struct LineMarker {
  std::size_t offset;
  std::string text;
};

/// Where one copy of an inlined header begins or ends in a plain text, so
/// that a guard can be put around every copy of a header once a second copy
/// turns out to be needed.
struct CopyAnchor {
  std::size_t offset;
  /// The header's file key.
  std::string key;
  bool begin;
};

/// A plain text and its markers, in offset order (markers at one offset in
/// the order they are inserted), and the anchors of the header copies in it.
struct MarkedText {
  std::string text;
  std::vector<LineMarker> markers;
  std::vector<CopyAnchor> anchors;
};

/// Where inserted text lies in a work text: (offset, length) pairs, in order.
using InsertedRanges = std::vector<std::pair<std::size_t, std::size_t>>;

/// "#line <line> \"<file>\"", the file name escaped as a string literal.
std::string lineDirective(unsigned line, std::string_view file);

/// Appends piece with its markers and anchors, moved by the length of out's
/// text.
void appendMarkedText(MarkedText &out, MarkedText piece);

/// The plain text with every marker inserted, and where each one landed.
std::pair<std::string, InsertedRanges> insertMarkers(const MarkedText &marked);

} // namespace velmo::internal
