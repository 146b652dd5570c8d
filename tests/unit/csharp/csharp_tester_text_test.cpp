/*
 * Checks the text of the generated C# class VelmoTester, for stream problems and for topcoder
 * signatures. parseProblemType turns a type string into a ProblemType, and csharpTesterClass turns
 * that into the class. Two of its building blocks, solveCallLine and harnessFields, are tested on
 * their own with values built by hand.
 */
#include "velmo/csharp/csharp_tester_text.h"

#include <gtest/gtest.h>

#include "velmo/types/problem_type_text.h"

namespace velmo::csharp {
namespace {

using types::TopcoderType;
using types::TopcoderValue;

// GoogleTest's ASSERT macros need a function returning void, so a text that does not parse is
// recorded with EXPECT. The stream type then stands in for the missing value, and the caller never
// reads an empty optional.
types::ProblemType typeOf(const std::string& text) {
  std::optional<types::ProblemType> type = types::parseProblemType(text);
  EXPECT_TRUE(type.has_value()) << text;
  return type.value_or(types::Stream{});
}

// The constant and the two methods have the same signatures as in the topcoder form, only with
// empty bodies, so code that uses them compiles for either kind of problem.
TEST(CSharpTesterClassTest, StreamProblemsGetTheSameTenLines) {
  const char expected[] =
      "partial class VelmoTester\n"
      "{\n"
      "   public const bool IS_TOPCODER_PROBLEM = false;\n"
      "\n"
      "   public static void TopcoderSolve(TextReader input, TextWriter output) {\n"
      "   }\n"
      "\n"
      "   private static void ReadIfTopcoderProblem(TextReader input, TextReader output) {\n"
      "   }\n"
      "}\n";
  // The file names do not show in the text: standard streams and named files give the same class.
  for (const char* type : {"file,stdin,stdout", "file,in.txt,out.txt"})
    EXPECT_EQ(csharpTesterClass(typeOf(type)), expected) << type;
}

// Parameters and result are static fields, which is how values pass between the generated methods:
// ReadTopcoderInput fills a and b, the call stores result, and WriteTopcoderOutput writes it. The
// two skip lines come before each parameter but not before the result. The type vvString becomes
// string[][], with one Velmo.S.v call around the string serializer for each v.
TEST(CSharpTesterClassTest, TopcoderHarnessOfTheSampleSignature) {
  EXPECT_EQ(csharpTesterClass(typeOf("topcoder,Sample,f:int,a:int,b:vvString")),
            "partial class VelmoTester\n"
            "{\n"
            "    public const bool IS_TOPCODER_PROBLEM = true;\n"
            "\n"
            "    public static void TopcoderSolve(TextReader input, TextWriter output) {\n"
            "        ReadTopcoderInput(input);\n"
            "        result = new Sample().f(a, b);\n"
            "        WriteTopcoderOutput(output);\n"
            "    }\n"
            "\n"
            "    private static void ReadIfTopcoderProblem(TextReader input, TextReader output) {\n"
            "        ReadTopcoderInput(input);\n"
            "        ReadTopcoderOutput(output);\n"
            "    }\n"
            "    private static void ReadTopcoderInput(TextReader reader) {\n"
            "        Velmo.TCSerializeUtil.SkipUpTo(reader, c => !char.IsWhiteSpace(c));\n"
            "        Velmo.TCSerializeUtil.SkipWhile(reader, char.IsWhiteSpace);\n"
            "        a = new Velmo.IntSerializer().Deserialize(reader);\n"
            "        Velmo.TCSerializeUtil.SkipUpTo(reader, c => !char.IsWhiteSpace(c));\n"
            "        Velmo.TCSerializeUtil.SkipWhile(reader, char.IsWhiteSpace);\n"
            "        b = Velmo.S.v(Velmo.S.v(new Velmo.StringSerializer())).Deserialize(reader);\n"
            "    }\n"
            "    private static void ReadTopcoderOutput(TextReader reader) {\n"
            "        result = new Velmo.IntSerializer().Deserialize(reader);\n"
            "    }\n"
            "\n"
            "    private static void WriteTopcoderInput(TextWriter writer) {\n"
            "        new Velmo.IntSerializer().Serialize(writer, a);\n"
            "        Velmo.S.v(Velmo.S.v(new Velmo.StringSerializer())).Serialize(writer, b);\n"
            "    }\n"
            "\n"
            "    private static void WriteTopcoderOutput(TextWriter writer) {\n"
            "        new Velmo.IntSerializer().Serialize(writer, result);\n"
            "    }\n"
            "\n"
            "    static int a;\n"
            "    static string[][] b;\n"
            "    static int result;\n"
            "}\n");
}

TEST(CSharpTesterClassTest, MethodWithoutParametersHasEmptyReadersAndOneField) {
  const std::string text = csharpTesterClass(typeOf("topcoder,Sample,f:vdouble"));
  EXPECT_NE(text.find("        result = new Sample().f();\n"), std::string::npos);
  EXPECT_NE(text.find("    private static void ReadTopcoderInput(TextReader reader) {\n    }\n"),
            std::string::npos);
  EXPECT_NE(text.find("    private static void WriteTopcoderInput(TextWriter writer) {\n    }\n"),
            std::string::npos);
  // Matching the end of the text shows that result is the only field, since it follows straight
  // after the last method's brace and a blank line.
  EXPECT_TRUE(text.ends_with("    }\n\n    static double[] result;\n}\n")) << text;
}

TEST(SolveCallLineTest, ArgumentsAreSeparatedByACommaAndABlank) {
  types::TopcoderProblemDescriptor descriptor;
  descriptor.tcClassName = "Grid";
  descriptor.tcMethod.tcValueName = "count";
  // No types are set up to this point, and the parameter types set below do not show either: the
  // call is made of names alone.
  EXPECT_EQ(solveCallLine(descriptor), "        result = new Grid().count();\n");
  descriptor.tcMethodParameters = {{"x", TopcoderType::TCInt, 0},
                                   {"ys", TopcoderType::TCString, 1}};
  EXPECT_EQ(solveCallLine(descriptor), "        result = new Grid().count(x, ys);\n");
}

// A clashing name gets underscores until it is free. For result, result_ and result__ the first
// tries both taken names and ends as result___, while the other two stay. Two parameters named
// input become input_ and input__, so names already handed out count as taken too. The comparison
// heeds case, which is why Result stays as it is.
TEST(HarnessFieldsTest, ParametersNamedLikeTheHarnessOwnNamesStepAside) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {{"a", "b"}, {"a", "b"}},
      {{"result"}, {"result_"}},
      {{"input", "output", "reader", "writer"}, {"input_", "output_", "reader_", "writer_"}},
      {{"Velmo", "CustomCheck", "TopcoderSolve"}, {"Velmo_", "CustomCheck_", "TopcoderSolve_"}},
      // The fresh name is none of the other parameters.
      {{"result", "result_", "result__"}, {"result___", "result_", "result__"}},
      {{"input", "input"}, {"input_", "input__"}},
      {{"c", "in", "Result"}, {"c", "in", "Result"}},
  };
  for (const Case& c : cases) {
    std::vector<TopcoderValue> parameters;
    // Every parameter is given long and dimension 1 so that the loop below can show that renaming
    // leaves both alone.
    for (const std::string& name : c.names) parameters.push_back({name, TopcoderType::TCLong, 1});
    std::vector<std::string> fields;
    for (const TopcoderValue& field : harnessFields(parameters)) {
      EXPECT_EQ(field.tcValueType, TopcoderType::TCLong);
      EXPECT_EQ(field.tcValueDimension, 1);
      fields.push_back(field.tcValueName);
    }
    // Comparing whole lists also checks that there is one field per parameter, in the parameters'
    // order.
    EXPECT_EQ(fields, c.fields);
  }
}

}  // namespace
}  // namespace velmo::csharp
