/*
 * Checks how line directives are spelled and how markers, kept as offsets beside a text, follow
 * that text when it is joined, filtered or finally merged with them.
 */
#include "inline/line_markers.h"

#include <gtest/gtest.h>

#include <string>

#include "inline/line_filters.h"

namespace velmo::internal {
namespace {

TEST(LineMarkersTest, DirectiveEscapesTheFileNameAsAStringLiteral) {
  EXPECT_EQ(lineDirective(7, "/w/p/a.cpp"), "#line 7 \"/w/p/a.cpp\"");
  EXPECT_EQ(lineDirective(1, "/w/\"q\"\\b\n.h"), "#line 1 \"/w/\\\"q\\\"\\\\b\\012.h\"");
}

TEST(LineMarkersTest, InsertedMarkersAreFoundWhereTheyLanded) {
  MarkedText marked{"ab\ncd\n", {{0, "M1\n"}, {3, "M2\n"}, {3, "M3\n"}, {99, "M4"}}, {}};
  const auto [work, ranges] = insertMarkers(marked);
  EXPECT_EQ(work, "M1\nab\nM2\nM3\ncd\nM4");
  // The two markers for offset 3 land at 6 and 9, after the three characters of M1. Offset 99 is
  // past the six-character text, so M4 goes to the end, at 6 + 9 = 15.
  const InsertedRanges expected{{0, 3}, {6, 3}, {9, 3}, {15, 2}};
  EXPECT_EQ(ranges, expected);
}

TEST(LineMarkersTest, AppendingMovesMarkersAndAnchors) {
  MarkedText out{"x\n", {{0, "A"}}, {}};
  appendMarkedText(out, MarkedText{"yz", {{1, "B"}}, {{2, "h", false}}});
  EXPECT_EQ(out.text, "x\nyz");
  ASSERT_EQ(out.markers.size(), 2u);
  // The text before the appended part has two characters, so offset 1 becomes 3 and the anchor's 2
  // becomes 4.
  EXPECT_EQ(out.markers[1].offset, 3u);
  ASSERT_EQ(out.anchors.size(), 1u);
  EXPECT_EQ(out.anchors[0].offset, 4u);
}

TEST(LineMarkersTest, DroppedPragmaOnceLineLeavesAnEmptyLineMarker) {
  // Without markers the text is what the plain filter gives.
  MarkedText marked{"int a;\n#pragma once\nint b;\n", {{7, "E\n"}, {14, "R"}, {20, "S\n"}}, {}};
  const MarkedText dropped = dropPragmaOnceLines(marked);
  EXPECT_EQ(dropped.text, dropPragmaOnceLines(std::string_view(marked.text)));
  // The markers of the dropped line move to its place, before the empty line.
  EXPECT_EQ(insertMarkers(dropped).first, "int a;\nE\nR\nS\nint b;\n");
}

} // namespace
} // namespace velmo::internal
