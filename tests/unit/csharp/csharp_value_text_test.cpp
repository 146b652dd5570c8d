/*
 * Checks the C# fragments made from a value's name, type and dimension. Type names and serializer
 * expressions are tested first, over a table, and later tests show them inside declarations,
 * fields and the lines that read and write values.
 */
#include "velmo/csharp/csharp_value_text.h"

#include <gtest/gtest.h>

namespace velmo::csharp {
namespace {

using types::TopcoderType;
using types::TopcoderValue;

TEST(CSharpTypeTextTest, NamesAndSerializersOfEveryTypeAndDimension) {
  struct Case {
    TopcoderType type;
    std::int64_t dimension;
    std::string name;
    std::string serializer;
  };
  // Each dimension adds one [] to the type name and one Velmo.S.v call around the serializer, so
  // TCString with dimension 2 gives string[][] and two nested calls. A negative dimension throws
  // nothing: both functions return the error text.
  const Case cases[] = {
      {TopcoderType::TCInt, 0, "int", "new Velmo.IntSerializer()"},
      {TopcoderType::TCLong, 0, "long", "new Velmo.LongSerializer()"},
      {TopcoderType::TCDouble, 0, "double", "new Velmo.DoubleSerializer()"},
      {TopcoderType::TCString, 0, "string", "new Velmo.StringSerializer()"},
      {TopcoderType::TCInt, 1, "int[]", "Velmo.S.v(new Velmo.IntSerializer())"},
      {TopcoderType::TCString, 2, "string[][]",
       "Velmo.S.v(Velmo.S.v(new Velmo.StringSerializer()))"},
      {TopcoderType::TCDouble, 3, "double[][][]",
       "Velmo.S.v(Velmo.S.v(Velmo.S.v(new Velmo.DoubleSerializer())))"},
      {TopcoderType::TCLong, -1, "ERROR: Unknown type", "ERROR: Unknown type"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csharpTypeName(c.type, c.dimension), c.name);
    EXPECT_EQ(csharpSerializer(c.type, c.dimension), c.serializer);
  }
}

TEST(CSharpTypeTextTest, LargeDimensionNests) {
  const std::string serializer = csharpSerializer(TopcoderType::TCInt, 10000);
  // Each level adds the 11 characters of Velmo.S.v() to the 25 of the innermost expression, which
  // makes 110025 for 10000 levels. The check after it shows that the closing parentheses all
  // gather at the end.
  EXPECT_EQ(serializer.size(), 10000 * std::string("Velmo.S.v()").size() +
                                   std::string("new Velmo.IntSerializer()").size());
  EXPECT_TRUE(serializer.ends_with("IntSerializer()" + std::string(10000, ')')));
}

// The fragments of a parameter a:vint and a method returning a String.
TEST(CSharpValueTextTest, FragmentsOfTheWorkedExample) {
  const TopcoderValue a{"a", TopcoderType::TCInt, 1};
  // The method's type and dimension are kept and only its name m is replaced, so the result can go
  // through the same functions as a parameter.
  const TopcoderValue result = resultValue({"m", TopcoderType::TCString, 0});
  EXPECT_EQ(result.tcValueName, "result");
  EXPECT_EQ(csharpDeclaration(a), "int[] a");
  EXPECT_EQ(fieldLine(a), "    static int[] a;\n");
  EXPECT_EQ(readInputLines(a),
            "        Velmo.TCSerializeUtil.SkipUpTo(reader, c => !char.IsWhiteSpace(c));\n"
            "        Velmo.TCSerializeUtil.SkipWhile(reader, char.IsWhiteSpace);\n"
            "        a = Velmo.S.v(new Velmo.IntSerializer()).Deserialize(reader);\n");
  EXPECT_EQ(writeValueLine(a),
            "        Velmo.S.v(new Velmo.IntSerializer()).Serialize(writer, a);\n");
  EXPECT_EQ(fieldLine(result), "    static string result;\n");
  // Unlike a parameter, the result is read without the two skip lines before it.
  EXPECT_EQ(readResultLine(result),
            "        result = new Velmo.StringSerializer().Deserialize(reader);\n");
  EXPECT_EQ(writeValueLine(result),
            "        new Velmo.StringSerializer().Serialize(writer, result);\n");
}

TEST(CSharpValueTextTest, ResultLineIgnoresTheNameAndNegativeDimensionsShowInText) {
  const TopcoderValue odd{"x", TopcoderType::TCLong, -2};
  // The target is the fixed name result whatever the value is called, whereas readInputLines
  // assigns to the value's own name.
  EXPECT_EQ(readResultLine({"other", TopcoderType::TCLong, 0}),
            "        result = new Velmo.LongSerializer().Deserialize(reader);\n");
  // The error text takes the place of the type and the name still follows, so the bad dimension is
  // visible in the generated code.
  EXPECT_EQ(csharpDeclaration(odd), "ERROR: Unknown type x");
  EXPECT_EQ(fieldLine(odd), "    static ERROR: Unknown type x;\n");
}

TEST(CSharpLinesTest, EveryLineEndsWithOneLineFeed) {
  // Empty text is no exception and gives a blank line.
  EXPECT_EQ(withLineFeed(""), "\n");
  EXPECT_EQ(withLineFeed("x"), "x\n");
  // Eight blanks are the indentation of a statement in a method of a top-level class.
  EXPECT_EQ(statementLine("return;"), "        return;\n");
}

}  // namespace
}  // namespace velmo::csharp
