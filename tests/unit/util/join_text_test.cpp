/*
 * Checks joining text with a separator between items, and joining lines that each end in a line
 * feed.
 */
#include "velmo/util/join_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmo::util {
namespace {

TEST(JoinTextTest, PutsTheSeparatorBetweenEachTwoItems) {
  struct Case {
    std::vector<std::string> items;
    std::string_view separator;
    std::string expected;
  };
  // Empty items still count: n items get n - 1 separators, so two empty strings joined by a blank
  // give one blank, while an empty list gives an empty text.
  const Case cases[] = {
      {{}, ", ", ""},
      {{"a"}, ", ", "a"},
      {{"a", "b"}, ", ", "a, b"},
      {{"a", "", "b"}, ", ", "a, , b"},
      {{"", ""}, " ", " "},
      {{"-I", "/ws/cpplib"}, ",\n  ", "-I,\n  /ws/cpplib"},
      {{"x", "y", "z"}, "", "xyz"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinText(c.items, c.separator), c.expected);
}

TEST(JoinTextTest, JoinsViewsToo) {
  const std::vector<std::string_view> words = {"Expected", "2", "line(s)"};
  EXPECT_EQ(joinText(words, " "), "Expected 2 line(s)");
}

TEST(LinesTest, EveryLineGetsExactlyOneLineFeed) {
  EXPECT_EQ(terminatedLine(""), "\n");
  // The line feed is added without looking at the end of the text, so an existing one is doubled.
  EXPECT_EQ(terminatedLine("a\n"), "a\n\n");
  EXPECT_EQ(joinLines({}), "");
  EXPECT_EQ(joinLines({"a", "b"}), "a\nb\n");
  EXPECT_EQ(joinLines({"", ""}), "\n\n");
}

}  // namespace
}  // namespace velmo::util
