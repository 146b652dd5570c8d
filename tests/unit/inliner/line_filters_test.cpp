#include "inline/line_filters.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::internal {
namespace {

struct PragmaCase {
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
};

INSTANTIATE_TEST_SUITE_P(Cases, DropPragmaOnceTest, ::testing::ValuesIn(pragmaCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct LimitCase {
  const char *name;
  int limit;
  const char *text;
  const char *expected;
};

class LimitEmptyLinesTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitEmptyLinesTest, CutsRunsAndDropsLeadingBlankLines) {
  EXPECT_EQ(limitEmptyLines(GetParam().text, GetParam().limit), GetParam().expected);
}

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
};

INSTANTIATE_TEST_SUITE_P(Cases, LimitEmptyLinesTest, ::testing::ValuesIn(limitCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::internal
