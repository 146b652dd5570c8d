/*
 * Compares the whole C# text that csharpSolutionClass makes from a class name, a method and its
 * parameters. Each test fills a descriptor through the helper below and checks the result as one
 * string, so a change in indentation, order or line feeds fails it.
 */
#include "velmo/csharp/csharp_solution_text.h"

#include <gtest/gtest.h>

namespace velmo::csharp {
namespace {

using types::TopcoderType;
using types::TopcoderValue;

// Built field by field: brace-initialised temporaries of the nested strings
// trip a false -Wmaybe-uninitialized in g++ 12.
types::TopcoderProblemDescriptor descriptor(const std::string& className, TopcoderValue method,
                                            std::vector<TopcoderValue> parameters) {
  types::TopcoderProblemDescriptor result;
  result.tcClassName = className;
  result.tcMethod = std::move(method);
  result.tcMethodParameters = std::move(parameters);
  return result;
}

TEST(CSharpSolutionClassTest, ClassOfTheWorkedExamples) {
  EXPECT_EQ(csharpSolutionClass(
                descriptor("Sample", {"f", TopcoderType::TCInt, 0},
                           {{"a", TopcoderType::TCInt, 0}, {"b", TopcoderType::TCString, 2}})),
            "public class Sample\n"
            "{\n"
            "    public int f(int a, string[][] b)\n"
            "    {\n"
            "        int result = default(int);\n"
            "        return result;\n"
            "    }\n"
            "}\n");
  // Dimension 1 turns long into long[] in the signature, in the local variable and inside
  // default(...). An empty parameter list still prints its parentheses.
  EXPECT_EQ(csharpSolutionClass(descriptor("Grid", {"count", TopcoderType::TCLong, 1}, {})),
            "public class Grid\n"
            "{\n"
            "    public long[] count()\n"
            "    {\n"
            "        long[] result = default(long[]);\n"
            "        return result;\n"
            "    }\n"
            "}\n");
}

TEST(CSharpSolutionClassTest, AParameterNamedResultKeepsItsName) {
  // C# does not allow a local variable with the name of a parameter of the same method. The local
  // gives way, as result_ in both its declaration and the return statement, and the signature
  // keeps the name from the problem.
  EXPECT_EQ(csharpSolutionClass(descriptor(
                "Fixed", {"mix", TopcoderType::TCDouble, 0},
                {{"result", TopcoderType::TCDouble, 0}, {"n", TopcoderType::TCLong, 0}})),
            "public class Fixed\n"
            "{\n"
            "    public double mix(double result, long n)\n"
            "    {\n"
            "        double result_ = default(double);\n"
            "        return result_;\n"
            "    }\n"
            "}\n");
}

}  // namespace
}  // namespace velmo::csharp
