#include "inline/line_filters.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::internal {
namespace {

struct PragmaCase {
  // Becomes the gtest name, so it must be unique in the table and hold only letters, digits and
  // underscores.
  const char *name;
  const char *text;
  const char *expected;
};

class DropPragmaOnceTest : public ::testing::TestWithParam<PragmaCase> {};

TEST_P(DropPragmaOnceTest, DropsOnlyBarePragmaOnceLines) {
  EXPECT_EQ(dropPragmaOnceLines(GetParam().text), GetParam().expected);
}

const PragmaCase pragmaCases[] = {
    {"Plain", "#pragma once\nint a;\n", "int a;\n"},
    {"IndentedAndSpread", "  #  pragma\t once \r\nint a;\n", "int a;\n"},
    {"WithCarriageReturn", "#pragma once\r\nint a;\r\n", "int a;\r\n"},
    {"LastLineWithoutLineFeed", "int a;\n#pragma once", "int a;\n"},
    {"FollowedByComment", "#pragma once // guard\n", "#pragma once // guard\n"},
    {"FollowedBySemicolon", "#pragma once;\n", "#pragma once;\n"},
    {"VerticalTabIsNotBlank", "#pragma\vonce\n", "#pragma\vonce\n"},
    {"BarePragma", "#pragma\n", "#pragma\n"},
    {"OtherLinesKeepTheirBlanks", " int a; \r\n\n", " int a; \r\n\n"},
    {"FinalLineGetsLineFeed", "int a;", "int a;\n"},
    {"Empty", "", ""},
    // Lines of a literal are its text.
    {"InsideRawString", "auto s = R\"(\n#pragma once\n)\";\n#pragma once\n",
     "auto s = R\"(\n#pragma once\n)\";\n"},
    {"InsideRawStringWithDelimiter", "auto s = R\"x(\n)\"\n#pragma once\n)x\";\n",
     "auto s = R\"x(\n)\"\n#pragma once\n)x\";\n"},
    {"AfterSpliceInString", "auto s = \"a\\\n#pragma once\";\n",
     "auto s = \"a\\\n#pragma once\";\n"},
    {"RawStringInComment", "// R\"(\n#pragma once\n", "// R\"(\n"},
    {"DigitSeparatorIsNoCharLiteral", "int n = 1'000;\n#pragma once\nint m = 2'000;\n",
     "int n = 1'000;\nint m = 2'000;\n"},
    {"UnterminatedRawStringProtectsNothing", "#if 0\nR\"(\n#endif\n#pragma once\n",
     "#if 0\nR\"(\n#endif\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DropPragmaOnceTest, ::testing::ValuesIn(pragmaCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct LimitCase {
  const char *name;
  // Longest run of blank lines that may stay. Zero removes those outside literals, and a negative
  // value cuts no run, though leading blank lines still go.
  int limit;
  const char *text;
  const char *expected;
};

class LimitEmptyLinesTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitEmptyLinesTest, CutsRunsAndDropsLeadingBlankLines) {
  EXPECT_EQ(limitEmptyLines(GetParam().text, GetParam().limit), GetParam().expected);
}

// Two blank lines lead, four stand between the declarations and two end the text, so a limit of 2
// shortens only the middle run.
const char *const runs = "\n\nint a;\n\n\n\n\nint b;\n\n\n";

const LimitCase limitCases[] = {
    {"LimitTwo", 2, runs, "int a;\n\n\nint b;\n\n\n"},
    {"LimitOne", 1, runs, "int a;\n\nint b;\n\n"},
    {"LimitZero", 0, runs, "int a;\nint b;\n"},
    {"NegativeMeansNoLimit", -1, runs, "int a;\n\n\n\n\nint b;\n\n\n"},
    {"BlankLinesKeepTheirCharacters", 2, "int a;\n  \n\r\n\t\nint b;\n",
     "int a;\n  \n\r\nint b;\n"},
    {"LeadingBlanksOfAnyKindDropped", 5, " \n\r\n\t\nint a;\n", "int a;\n"},
    {"OnlyBlankLines", 2, "\n \n\n", ""},
    {"LastLineGetsLineFeed", 2, "int a;\n\n\nint b;", "int a;\n\n\nint b;\n"},
    {"CarriageReturnLineIsNotBlankWithText", 0, "int a;\r\n\r\nint b;\r\n", "int a;\r\nint b;\r\n"},
    {"Empty", 2, "", ""},
    {"RawStringKeepsItsBlankLines", 1, "auto s = R\"(\n\n\n\n\n)\";\n\n\nint a;\n",
     "auto s = R\"(\n\n\n\n\n)\";\n\nint a;\n"},
    {"RawStringLineOfBlanks", 0, "auto s = R\"(\n \t\n)\";\n", "auto s = R\"(\n \t\n)\";\n"},
};

// The marked form keeps a literal's lines too, and its markers where they were.
TEST(DropPragmaOnceMarkedTest, KeepsRawStringLinesAndTheirMarkers) {
  MarkedText marked;
  marked.text = "#pragma once\nauto s = R\"(\n#pragma once\n)\";\n";
  // Offset 13 is the length of the first line with its line feed, so the marker stands right
  // before the line that opens the literal.
  marked.markers = {{13, "#line 2\n"}};
  const MarkedText out = dropPragmaOnceLines(marked);
  EXPECT_EQ(out.text, "auto s = R\"(\n#pragma once\n)\";\n");
  // The dropped line leaves a marker of its own, which must come before the one that moved from
  // offset 13 to 0.
  ASSERT_EQ(out.markers.size(), 2u);
  EXPECT_EQ(out.markers[0].offset, 0u);
  EXPECT_EQ(out.markers[0].text, "\n");
  EXPECT_EQ(out.markers[1].offset, 0u);
  EXPECT_EQ(out.markers[1].text, "#line 2\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LimitEmptyLinesTest, ::testing::ValuesIn(limitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::internal
