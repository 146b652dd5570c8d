/*
 * The generated solution file is the template, a class with the required method, and a free
 * function solve that forwards to it. The first test compares the whole text; the others search
 * for the lines that depend on names, parameter count or return type.
 */
#include "velmo/cpp/topcoder_solution_text.h"

#include <gtest/gtest.h>

namespace velmo::cpp {
namespace {

using types::TopcoderProblemDescriptor;
using types::TopcoderType;

// The bridge takes one more, unnamed int after the method's own parameters and does not pass it
// on. The template here has no final newline, so the one before the class comes from the
// generator.
TEST(TopcoderSolutionTextTest, TemplateThenClassThenBridge) {
  const TopcoderProblemDescriptor sample{
      "Sample",
      {"count", TopcoderType::TCInt, 0},
      {{"a", TopcoderType::TCInt, 1}, {"s", TopcoderType::TCString, 0}}};
  EXPECT_EQ(topcoderSolutionText(sample, "// template"),
            "// template\n"
            "class Sample {\n"
            "public:\n"
            "    /// velmo keep\n"
            "    int count(vector<int> a, string s) {\n"
            "        int result = 0;\n"
            "        return result;\n"
            "    }\n"
            "};\n"
            "\n"
            "\n"
            "int solve(vector<int> a, string s, int) {\n"
            "    Sample sol;\n"
            "    return sol.count(a, s);\n"
            "}\n");
}

// A parameter may be called like a local the skeleton declares; the local
// then takes the first free numbered name.
TEST(TopcoderSolutionTextTest, LocalsGiveWayToTheSignaturesNames) {
  // The types stay at their defaults, which the expected text shows to be a plain int. Both result
  // and result1 are parameters, so the local becomes result2; sol is the method's name, so the
  // object becomes sol1.
  TopcoderProblemDescriptor clashing;
  clashing.tcClassName = "Sample";
  clashing.tcMethod.tcValueName = "sol";
  clashing.tcMethodParameters.resize(2);
  clashing.tcMethodParameters[0].tcValueName = "result";
  clashing.tcMethodParameters[1].tcValueName = "result1";
  const std::string text = topcoderSolutionText(clashing, "");
  EXPECT_NE(text.find("        int result2 = 0;\n        return result2;\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    Sample sol1;\n    return sol1.sol(result, result1);\n"),
            std::string::npos)
      << text;
}

TEST(TopcoderSolutionTextTest, NoParametersLeaveOnlyTheBridgeInt) {
  const TopcoderProblemDescriptor empty{"C", {"count", TopcoderType::TCInt, 0}, {}};
  const std::string text = topcoderSolutionText(empty, "");
  // An empty template still leaves its newline, so the text starts with one.
  EXPECT_EQ(text.substr(0, 7), "\nclass ");
  EXPECT_NE(text.find("\n    int count() {\n"), std::string::npos);
  // With nothing before it, the extra int must come without a leading comma.
  EXPECT_NE(text.find("\nint solve(int) {\n"), std::string::npos);
  EXPECT_NE(text.find("\n    return sol.count();\n}\n"), std::string::npos);
}

// A local number has no defined value until it is set, so it needs the "= 0". Strings and vectors
// start out empty through their constructors, and "= 0" would not suit them.
TEST(TopcoderSolutionTextTest, OnlyScalarNumbersStartAtZero) {
  struct Case {
    TopcoderType type;
    std::int64_t dimension;
    std::string resultLine;
  };
  const Case cases[] = {
      {TopcoderType::TCInt, 0, "        int result = 0;\n"},
      {TopcoderType::TCLong, 0, "        long long result = 0;\n"},
      {TopcoderType::TCDouble, 0, "        double result = 0;\n"},
      {TopcoderType::TCString, 0, "        string result;\n"},
      {TopcoderType::TCInt, 1, "        vector<int> result;\n"},
      {TopcoderType::TCInt, 2, "        vector<vector<int> > result;\n"},
  };
  for (const Case& c : cases) {
    const TopcoderProblemDescriptor descriptor{"C", {"f", c.type, c.dimension}, {}};
    EXPECT_NE(topcoderSolutionText(descriptor, "").find(c.resultLine), std::string::npos)
        << c.resultLine;
  }
}

}  // namespace
}  // namespace velmo::cpp
