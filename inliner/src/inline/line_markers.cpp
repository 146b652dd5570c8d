/*
 * Builds #line directives and carries them beside the plain text as offsets that stay right while
 * pieces are joined; insertMarkers finally merges both and reports where each insertion landed.
 */
#include "inline/line_markers.h"

#include <cstdio>

namespace velmo::internal {

std::string lineDirective(unsigned line, std::string_view file) {
  std::string directive = "#line " + std::to_string(line) + " \"";
  for (char c : file) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      directive += '\\';
      directive += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      // Three octal digits are the most an escape can take, so a digit that follows in the name
      // stays separate: a tab before "1" gives \0111.
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      directive += escaped;
    } else {
      directive += c;
    }
  }
  return directive + "\"";
}

void appendMarkedText(MarkedText &out, MarkedText piece) {
  // Taken before the append: with 10 bytes in out, a piece's marker at 3 moves to 13.
  const std::size_t shift = out.text.size();
  out.text += piece.text;
  for (LineMarker &marker : piece.markers) {
    marker.offset += shift;
    out.markers.push_back(std::move(marker));
  }
  for (CopyAnchor &anchor : piece.anchors) {
    anchor.offset += shift;
    out.anchors.push_back(std::move(anchor));
  }
}

std::pair<std::string, InsertedRanges> insertMarkers(const MarkedText &marked) {
  std::string work;
  std::size_t markersSize = 0;
  for (const LineMarker &marker : marked.markers)
    markersSize += marker.text.size();
  work.reserve(marked.text.size() + markersSize);
  InsertedRanges ranges;
  std::size_t copied = 0;
  for (const LineMarker &marker : marked.markers) {
    // Offsets past the end count as the end. They must not descend, or offset - copied would wrap
    // around.
    const std::size_t offset = std::min(marker.offset, marked.text.size());
    work.append(marked.text, copied, offset - copied);
    copied = offset;
    // Positions count the markers already inserted: 5-byte markers at 0 and 3 give (0, 5) and (8,
    // 5).
    ranges.emplace_back(work.size(), marker.text.size());
    work += marker.text;
  }
  work.append(marked.text, copied, std::string::npos);
  return {std::move(work), std::move(ranges)};
}

} // namespace velmo::internal
