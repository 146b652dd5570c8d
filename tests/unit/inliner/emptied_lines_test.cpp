/*
 * Checks how ranges of removed characters are widened so that lines left blank by a removal
 * disappear with it. Fixed cases give the pieces to remove and the text that should remain; a
 * random test then compares the widened ranges with the plain ones and allows them to differ in
 * blank lines only. Both cut the text through applied(), which needs sorted ranges without
 * overlaps, as mergeCharRanges returns them.
 */
#include "optimize/emptied_lines.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo::internal {
namespace {

struct EmptiedLinesCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char *name;
  std::string text;
  /// Removed pieces, each found at its first occurrence in the text.
  std::vector<std::string> removed;
  std::string expected;
};

// Copies the gaps between half-open ranges, then the tail: "abcdef" without {1, 3} and {4, 5}
// gives "adf". The ranges must be ascending and disjoint; otherwise first - position wraps around
// and substr copies text that should be gone.
std::string applied(const std::string &text, const std::vector<CharRange> &ranges) {
  std::string result;
  std::size_t position = 0;
  for (const auto &[first, last] : ranges) {
    result += text.substr(position, first - position);
    position = last;
  }
  return result + text.substr(position);
}

class EmptiedLines : public ::testing::TestWithParam<EmptiedLinesCase> {};

TEST_P(EmptiedLines, RemovesTheLinesThatRemovalsLeftBlank) {
  const EmptiedLinesCase &testCase = GetParam();
  std::vector<CharRange> removed;
  for (const std::string &piece : testCase.removed) {
    // The search starts from the beginning for each piece, so ranges can overlap and are passed on
    // unmerged. In OverlappingRemovals they are {0, 10} and {4, 13} of 14 characters; the line
    // break that remains is a blank line and goes too.
    const std::size_t at = testCase.text.find(piece);
    ASSERT_NE(at, std::string::npos) << piece;
    removed.emplace_back(at, at + piece.size());
  }
  EXPECT_EQ(applied(testCase.text, withEmptiedLines(testCase.text, removed)), testCase.expected);
}

// In the first case, cutting just "int a;" would leave a line of four spaces, so the whole line
// has to go. Blank lines that the text had before stay, unless a removal puts them right after
// another blank line or at the start of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptiedLines,
    ::testing::Values(
        EmptiedLinesCase{"IndentationOfARemovedMember",
                         "struct S {\n    int a;\n    int b;\n};\n",
                         {"int a;"},
                         "struct S {\n    int b;\n};\n"},
        // A directive removed up to its line break.
        EmptiedLinesCase{"LineBreakLeftByARemoval",
                         "#ifdef X\nint a;\n#endif\n",
                         {"#ifdef X", "#endif"},
                         "int a;\n"},
        EmptiedLinesCase{
            "BlankLinesOfTheTextStay", "int a;\n\n  \nint b;\n", {}, "int a;\n\n  \nint b;\n"},
        // The blank lines around a removed line would become two in a row.
        EmptiedLinesCase{"BlankLineRepeatedByARemovalGoes",
                         "int a;\n\nint b;\n\nint c;\n",
                         {"int b;"},
                         "int a;\n\nint c;\n"},
        EmptiedLinesCase{
            "BlankLineAfterARemovalAtTheStartGoes", "int a;\n\nint b;\n", {"int a;"}, "int b;\n"},
        EmptiedLinesCase{"BlankLineAfterARemovalBelowCodeStays",
                         "int a;\nint b;\n\nint c;\n",
                         {"int b;"},
                         "int a;\n\nint c;\n"},
        EmptiedLinesCase{"LineWithTextLeftStays",
                         "int a; int b;  \nint c;\n",
                         {"int b;"},
                         "int a;   \nint c;\n"},
        EmptiedLinesCase{
            "CommentLeftStays", "}  // namespace a\nint c;\n", {"}"}, "  // namespace a\nint c;\n"},
        // The removal ends inside the next line: the kept start of the first
        // line keeps its line break, and the blanks that follow go.
        EmptiedLinesCase{"RemovalOverALineBreak",
                         "int a; struct U {\n  int x;\n  };\n#define B\n",
                         {"struct U {\n  int x;\n  };"},
                         "int a; \n#define B\n"},
        EmptiedLinesCase{"SeveralRemovalsOnOneLine",
                         "  int a;  int b;\nint c;\n",
                         {"int a;", "int b;"},
                         "int c;\n"},
        EmptiedLinesCase{"CarriageReturnGoesWithItsLine",
                         "int a;\r\n  int b;\r\nint c;\r\n",
                         {"int b;"},
                         "int a;\r\nint c;\r\n"},
        EmptiedLinesCase{"LastLineWithoutLineBreak", "int a;\n  int b;", {"int b;"}, "int a;\n"},
        EmptiedLinesCase{
            "OverlappingRemovals", "int a;\nint b;\n", {"int a;\nint", "a;\nint b;"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The lines of a text that hold more than blanks, in order.
std::vector<std::string> linesWithText(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <=, the empty piece after a final line break is visited too. A last line without a break
  // sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    // A carriage return counts as blank, so an empty line of a CRLF text is left out. Lines that
    // are kept go in unchanged, with their own blanks, so a joined or trimmed line shows up in the
    // comparison.
    if (line.find_first_not_of(" \t\r") != std::string::npos)
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// On random texts and removals, the widened removals change nothing but
// blank lines: every line that keeps text stays as it was, none joins
// another, and what was marked is still removed.
TEST(EmptiedLines, OnlyBlankLinesDifferFromThePlainRemovals) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 random(20261226);
  // The line break is listed twice and so drawn two times in seven, which makes short and blank
  // lines frequent.
  const char alphabet[] = {'a', 'b', ' ', '\t', '\n', '\n', '\r'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    for (char &c : text)
      c = alphabet[random() % sizeof alphabet];
    std::vector<CharRange> removed;
    // Zero to three removals. An empty text gets none, since the modulo below would divide by
    // zero.
    for (int i = random() % 4; i > 0 && !text.empty(); --i) {
      const std::size_t first = random() % text.size();
      // At least one character long and never past the end: with first 5 in a text of 8, the range
      // ends at 6, 7 or 8.
      removed.emplace_back(first, first + 1 + random() % (text.size() - first));
    }
    // The raw ranges may overlap and come in any order, which applied() cannot take.
    const std::vector<CharRange> merged = mergeCharRanges(removed);
    const std::vector<CharRange> widened = withEmptiedLines(text, removed);
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(linesWithText(applied(text, widened)), linesWithText(applied(text, merged)));
    for (const auto &[first, last] : merged) {
      // One widened range must cover the merged range completely; two that share it between them
      // would not do.
      EXPECT_TRUE(std::any_of(widened.begin(), widened.end(), [&](const CharRange &range) {
        return range.first <= first && last <= range.second;
      }));
    }
  }
}

TEST(MergeCharRanges, SortsAndJoinsOverlappingAndTouchingRanges) {
  // Sorted, {0, 2} touches {2, 4}, which overlaps {3, 5}, and they become {0, 5}. The empty {6, 6}
  // removes nothing and is dropped, while {8, 9} stands apart.
  EXPECT_EQ(mergeCharRanges({{8, 9}, {0, 2}, {2, 4}, {3, 5}, {6, 6}}),
            (std::vector<CharRange>{{0, 5}, {8, 9}}));
}

} // namespace
} // namespace velmo::internal
