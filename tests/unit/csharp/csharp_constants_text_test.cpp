/*
 * The tests fix the C# class that tells a program its input and output files, and the escaping of
 * names inside its string literals. A standard stream becomes null and a file becomes a quoted
 * name.
 */
#include "velmo/csharp/csharp_constants_text.h"

#include <gtest/gtest.h>

namespace velmo::csharp {
namespace {

TEST(CSharpConstantsClassTest, InputAndOutputAreDecidedIndependently) {
  struct Case {
    types::InputSource input;
    types::OutputTarget output;
    std::string inputLine;
    std::string outputLine;
  };
  const Case cases[] = {
      {types::StdIn{}, types::StdOut{}, "null", "null"},
      {types::FileInput{"input.txt"}, types::StdOut{}, "\"input.txt\"", "null"},
      {types::StdIn{}, types::FileOutput{"answer.txt"}, "null", "\"answer.txt\""},
      {types::FileInput{"in/a.txt"}, types::FileOutput{""}, "\"in/a.txt\"", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csharpConstantsClass(c.input, c.output),
              "class VelmoConstants {\n"
              "    public const string InputFile = " +
                  c.inputLine +
                  ";\n"
                  "    public const string OutputFile = " +
                  c.outputLine +
                  ";\n"
                  "}\n");
  }
}

TEST(CSharpStringContentTest, EscapesWhatWouldEndTheLiteralOrTheLine) {
  // U+0085, U+2028 and U+2029 end a line in C#, so they are escaped although they are not ASCII,
  // while other UTF-8 text passes unchanged. The explicit length 10 keeps the embedded NUL, at
  // which a plain literal would be cut off.
  const std::pair<std::string, std::string> cases[] = {
      {"plain-name_1.txt", "plain-name_1.txt"},
      {"C:\\in\\a.txt", "C:\\\\in\\\\a.txt"},
      {"say \"hi\".txt", "say \\\"hi\\\".txt"},
      {"a\nb\rc", "a\\nb\\rc"},
      {"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9", "\\u0085|\\u2028|\\u2029"},
      {std::string("t\tnul\0del\x7F", 10), "t\\u0009nul\\u0000del\\u007F"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt"},
      {"\"; } class X { //", "\\\"; } class X { //"},
  };
  for (const auto& [name, content] : cases) EXPECT_EQ(csharpStringContent(name), content) << name;
}

}  // namespace
}  // namespace velmo::csharp
