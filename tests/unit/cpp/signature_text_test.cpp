/*
 * These tests fix the exact C++ text made for types, parameter lists and argument lists. Other
 * generated text is built from such pieces, so a changed blank or comma matters.
 */
#include "velmo/cpp/signature_text.h"

#include <gtest/gtest.h>

namespace velmo::cpp {
namespace {

using types::TopcoderType;
using types::TopcoderValue;

// Each dimension wraps the text so far in another vector. A blank goes before the new bracket only
// if the inner text already ends in one: int becomes vector<int>, then vector<vector<int> >.
TEST(CppTypeNameTest, NestsEachTypeWithOneBlankBetweenClosingBrackets) {
  struct Case {
    TopcoderType type;
    std::int64_t dimension;
    std::string expected;
  };
  const Case cases[] = {
      {TopcoderType::TCInt, 0, "int"},
      {TopcoderType::TCInt, 1, "vector<int>"},
      {TopcoderType::TCInt, 2, "vector<vector<int> >"},
      {TopcoderType::TCInt, 4, "vector<vector<vector<vector<int> > > >"},
      {TopcoderType::TCLong, 0, "long long"},
      {TopcoderType::TCLong, 1, "vector<long long>"},
      {TopcoderType::TCLong, 3, "vector<vector<vector<long long> > >"},
      {TopcoderType::TCDouble, 0, "double"},
      {TopcoderType::TCDouble, 2, "vector<vector<double> >"},
      {TopcoderType::TCString, 0, "string"},
      {TopcoderType::TCString, 2, "vector<vector<string> >"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cppTypeName(c.type, c.dimension), c.expected) << c.expected;
  }
}

// Before C++11 two adjacent closing brackets were read as a shift operator. A comma would split
// the type in two when it is passed as a macro argument.
TEST(CppTypeNameTest, DeepDimensionNeverHoldsAdjacentClosingBrackets) {
  std::string name = cppTypeName(TopcoderType::TCInt, 500);
  EXPECT_EQ(name.find(">>"), std::string::npos);
  EXPECT_EQ(name.find(','), std::string::npos);
}

TEST(ParameterListTest, JoinsDeclarationsAndNames) {
  const std::vector<TopcoderValue> parameters = {
      {"counts", TopcoderType::TCInt, 1},
      {"s", TopcoderType::TCString, 0},
      {"k", TopcoderType::TCLong, 0},
  };
  EXPECT_EQ(cppParameterList(parameters), "vector<int> counts, string s, long long k");
  EXPECT_EQ(cppArgumentList(parameters), "counts, s, k");
  EXPECT_EQ(cppParameterList({}), "");
  EXPECT_EQ(cppArgumentList({}), "");
  // An empty name still leaves the blank that follows the type.
  EXPECT_EQ(cppParameterDecl({"", TopcoderType::TCDouble, 0}), "double ");
}

// Separators depend on the number of items, not on their content: three items give two separators
// even when the middle one is empty.
TEST(CommaSeparatedTest, KeepsEmptyItemsWithTheirSeparators) {
  EXPECT_EQ(commaSeparated({}), "");
  EXPECT_EQ(commaSeparated({"a"}), "a");
  EXPECT_EQ(commaSeparated({"a", "b"}), "a, b");
  EXPECT_EQ(commaSeparated({"a", "", "b"}), "a, , b");
}

}  // namespace
}  // namespace velmo::cpp
