/*
 * Assembles the text of the C# class that links the test template to the solution. A stream
 * problem gets a constant text, a Topcoder problem one built from its descriptor. The generated
 * methods share their data through static fields: reading fills them, the solving call takes its
 * arguments from them and stores its return value in "result", and writing prints them. The fields
 * are therefore renamed by harnessFields before any of that text is made.
 */
#include "velmo/csharp/csharp_tester_text.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <variant>

#include "velmo/csharp/csharp_names.h"
#include "velmo/csharp/csharp_value_text.h"
#include "velmo/util/join_text.h"

namespace velmo::csharp {
namespace {

// What the harness and its template declare or use by a plain name inside
// VelmoTester: a field of the same name would clash with a member, or hide a
// method parameter, the namespace Velmo or the result from the code that
// uses them.
constexpr std::array<std::string_view, 16> kHarnessNames = {
    "result",
    "reader",
    "writer",
    "input",
    "output",
    "Velmo",
    "VelmoTester",
    "IS_TOPCODER_PROBLEM",
    "ENABLE_CUSTOM_CHECKER",
    "CustomCheck",
    "TopcoderSolve",
    "ReadIfTopcoderProblem",
    "ReadTopcoderInput",
    "ReadTopcoderOutput",
    "WriteTopcoderInput",
    "WriteTopcoderOutput",
};

// The three members declared here also stand in the Topcoder text with the same signatures, so a
// caller compiles against either.
const char kStreamTester[] =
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

std::string callArguments(const std::vector<types::TopcoderValue>& fields) {
  std::vector<std::string> names;
  for (const types::TopcoderValue& field : fields) names.push_back(field.tcValueName);
  return util::joinText(names, ", ");
}

std::string topcoderTester(const types::TopcoderProblemDescriptor& descriptor) {
  // The copy keeps the class and method names while its parameters are replaced by the renamed
  // fields, so the call, the reads, the writes and the declarations agree on one set of names.
  types::TopcoderProblemDescriptor harness = descriptor;
  harness.tcMethodParameters = harnessFields(descriptor.tcMethodParameters);
  const std::vector<types::TopcoderValue>& fields = harness.tcMethodParameters;
  const types::TopcoderValue result = resultValue(descriptor.tcMethod);

  std::string text = util::joinLines({
      "partial class VelmoTester",
      "{",
      "    public const bool IS_TOPCODER_PROBLEM = true;",
      "",
      "    public static void TopcoderSolve(TextReader input, TextWriter output) {",
      "        ReadTopcoderInput(input);",
  });
  text += solveCallLine(harness);
  text += util::joinLines({
      "        WriteTopcoderOutput(output);",
      "    }",
      "",
      "    private static void ReadIfTopcoderProblem(TextReader input, TextReader output) {",
      "        ReadTopcoderInput(input);",
      "        ReadTopcoderOutput(output);",
      "    }",
      "    private static void ReadTopcoderInput(TextReader reader) {",
  });
  // Reading, writing and the solve call all walk the fields in parameter order, which is thus the
  // order of the values in the input.
  for (const types::TopcoderValue& field : fields) text += readInputLines(field);
  text +=
      util::joinLines({"    }", "    private static void ReadTopcoderOutput(TextReader reader) {"});
  text += readResultLine(result);
  text += util::joinLines(
      {"    }", "", "    private static void WriteTopcoderInput(TextWriter writer) {"});
  for (const types::TopcoderValue& field : fields) text += writeValueLine(field);
  text += util::joinLines(
      {"    }", "", "    private static void WriteTopcoderOutput(TextWriter writer) {"});
  text += writeValueLine(result);
  text += util::joinLines({"    }", ""});
  for (const types::TopcoderValue& field : fields) text += fieldLine(field);
  // Declares the field that solveCallLine and readResultLine assign under the fixed name "result".
  text += fieldLine(result);
  text += withLineFeed("}");
  return text;
}

}  // namespace

std::string csharpTesterClass(const types::ProblemType& type) {
  if (const auto* topcoder = std::get_if<types::Topcoder>(&type))
    return topcoderTester(topcoder->descriptor);
  return kStreamTester;
}

// Expects parameters already renamed by harnessFields. Arguments go by position, so a renamed
// field still reaches its parameter: class A, method f and fields n and input_ give "result = new
// A().f(n, input_);".
std::string solveCallLine(const types::TopcoderProblemDescriptor& descriptor) {
  return statementLine("result = new " + descriptor.tcClassName + "()." +
                       descriptor.tcMethod.tcValueName + "(" +
                       callArguments(descriptor.tcMethodParameters) + ");");
}

std::vector<types::TopcoderValue> harnessFields(
    const std::vector<types::TopcoderValue>& parameters) {
  std::set<std::string, std::less<>> taken(kHarnessNames.begin(), kHarnessNames.end());
  // All parameter names are reserved before any renaming, so parameters "input" and "input_"
  // become "input__" and "input_", not two fields "input_".
  for (const types::TopcoderValue& parameter : parameters) taken.insert(parameter.tcValueName);
  std::vector<types::TopcoderValue> fields = parameters;
  for (types::TopcoderValue& field : fields) {
    const std::string_view name = field.tcValueName;
    if (std::find(kHarnessNames.begin(), kHarnessNames.end(), name) == kHarnessNames.end())
      continue;
    field.tcValueName = freshName(field.tcValueName + "_", taken);
    taken.insert(field.tcValueName);
  }
  return fields;
}

}  // namespace velmo::csharp
