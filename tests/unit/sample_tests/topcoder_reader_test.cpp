/*
 * Checks the readers that take one token, quoted string, double or list from the front of a text
 * and hand back the value with the unread rest. Each result is rendered as a single text by the
 * show overloads, so one comparison covers value, rest and error message. The list reader is built
 * from an element reader, and a last test covers the runner that discards the rest.
 */
#include "velmo/sample_tests/topcoder_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velmo::sample_tests {
namespace {

// A read rendered as one text: the value (lists in braces, tokens and strings
// in brackets), "|", and the rest; or "error: " and the message.
std::string show(std::string_view value) {
  std::string out = "[";
  out += value;
  out += ']';
  return out;
}
// The stream's default of six significant digits decides the expected texts: a million prints as
// 1e+06 and an overflowed value as inf.
std::string show(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
// Calls itself for lists of lists. The overloads for single values must stay above it: their
// arguments are standard or built-in types, so lookup at instantiation would not find later ones
// in this namespace.
template <typename T>
std::string show(const std::vector<T>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += show(values[i]);
  }
  out += '}';
  return out;
}
template <typename T>
std::string show(const TopcoderRead<T>& read) {
  if (!read) return "error: " + read.error();
  std::string out = show(read->first);
  out += '|';
  out += read->second;
  return out;
}

struct Case {
  std::string input;
  std::string expected;
};

// An empty token is a success as long as some character follows the white space; just the end of
// the input is an error. U+00A0 and U+3000 end a token like a blank does, while U+0085 and U+2028
// are part of it.
TEST(TopcoderReaderTest, Token) {
  const Case cases[] = {
      {"", "error: Unexpected end of file"},
      {" \t\n", "error: Unexpected end of file"},
      {"12 34", "[12]| 34"},
      {"  -7,", "[-7]|,"},
      {"abc}", "[abc]|}"},
      {"a\u00A0b", "[a]|\u00A0b"},
      {"a\u3000b", "[a]|\u3000b"},
      {"a\u0085b\u2028c", "[a\u0085b\u2028c]|"},
      {" ,x", "[]|,x"},
      {"{x", "[]|{x"},
      {"\"x", "[]|\"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(readTopcoderToken(c.input)), c.expected) << c.input;
}

// Text between the quotes is kept as it stands, including commas, braces, a backslash and a line
// break. A missing closing quote shows up as the end of the input.
TEST(TopcoderReaderTest, String) {
  const Case cases[] = {
      {"", "error: Unexpected end of file"},
      {"  ", "error: Unexpected end of file"},
      {"x\"", "error: Expected char \"but found x"},
      {"\u0416\"", "error: Expected char \"but found \u0416"},
      {"\"abc", "error: Unexpected end of file"},
      {"\"\"rest", "[]|rest"},
      {" \"a b,{}\\\n\" x", "[a b,{}\\\n]| x"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(readTopcoderString(c.input)), c.expected) << c.input;
}

// The reader takes the longest start that forms a number and leaves the rest: "3e+" gives 3 and
// leaves "e+". Values out of range become infinity or zero instead of failing.
TEST(TopcoderReaderTest, Double) {
  const Case cases[] = {
      {"", "error: input does not start with a digit"},
      {"  ", "error: input does not start with a digit"},
      {".5", "error: input does not start with a digit"},
      {"nan", "error: input does not start with a digit"},
      {"-inf", "error: input does not start with a digit"},
      {"+", "error: input does not start with a digit"},
      {"+1.5", "1.5|"},
      {"1e+06x", "1e+06|x"},
      {"2.5e-3", "0.0025|"},
      {"3.", "3|."},
      {"3e", "3|e"},
      {"3e+", "3|e+"},
      {"1,5", "1|,5"},
      {"1e400", "inf|"},
      {"-1e400", "-inf|"},
      {"1e-400", "0|"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(readTopcoderDouble(c.input)), c.expected) << c.input;
  // -0 equals 0 under ==, so the sign bit has to be looked at.
  auto zero = readTopcoderDouble("-0");
  ASSERT_TRUE(zero);
  EXPECT_TRUE(std::signbit(zero->first));
  // A fraction far longer than a double holds still reads as its nearest double.
  auto longFraction = readTopcoderDouble("0.25" + std::string(500, '0') + "1");
  // The final 1 adds 10 to the power -503, far below half a step between doubles near 0.25.
  ASSERT_TRUE(longFraction);
  EXPECT_EQ(longFraction->first, 0.25);
}

// A list reader is itself an element reader, which is how tokenRows is made from tokens. After a
// comma the element reader decides: in "{1,2,}" the token reader accepts an empty third token,
// while doubles, strings and rows fail on the closing brace.
TEST(TopcoderReaderTest, Lists) {
  auto tokens = readTopcoderList(readTopcoderToken);
  auto doubles = readTopcoderList(readTopcoderDouble);
  auto strings = readTopcoderList(readTopcoderString);
  auto tokenRows = readTopcoderList(tokens);
  const Case tokenCases[] = {
      {"{}", "{}|"},
      {" \n{ \t} rest", "{}| rest"},
      {"{1,2,3}", "{[1],[2],[3]}|"},
      {"{ 1 ,\n2 , 3 }x", "{[1],[2],[3]}|x"},
      {"{,1}", "error: Unexpected character ,"},
      {"{1 2}", "error: Unexpected character 2"},
      {"{1,2", "error: Unexpected end of file"},
      {"{", "error: Unexpected end of file"},
      {"[1]", "error: Expected char {but found ["},
      {"", "error: Unexpected end of file"},
      {"{1,2,}", "{[1],[2],[]}|"},
  };
  for (const Case& c : tokenCases) EXPECT_EQ(show(tokens(c.input)), c.expected) << c.input;
  EXPECT_EQ(show(doubles("{1.5, 2}")), "{1.5,2}|");
  EXPECT_EQ(show(doubles("{1,}")), "error: input does not start with a digit");
  // The double reader stops after 3, so the list finds the point where it needs a comma or a
  // closing brace.
  EXPECT_EQ(show(doubles("{3.,4}")), "error: Unexpected character .");
  EXPECT_EQ(show(strings("{\"a\", \"b,c\"}")), "{[a],[b,c]}|");
  EXPECT_EQ(show(strings("{\"a\",}")), "error: Expected char \"but found }");
  EXPECT_EQ(show(tokenRows("{{},{1, 2}}")), "{{},{[1],[2]}}|");
  EXPECT_EQ(show(tokenRows("{{1},}")), "error: Expected char {but found }");
  EXPECT_EQ(show(tokenRows("{{1}{2}}")), "error: Unexpected character {");
}

TEST(TopcoderReaderTest, RunDropsTheRest) {
  Result<std::string_view> value = runTopcoderParser(readTopcoderToken, " 7 8");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "7");
  Result<std::vector<double>> failed = runTopcoderParser(readTopcoderList(readTopcoderDouble), "x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Expected char {but found x");
}

}  // namespace
}  // namespace velmo::sample_tests
