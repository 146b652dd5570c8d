#include "velmo/cpp/topcoder_solution_text.h"

#include <algorithm>
#include <vector>

#include "velmo/cpp/signature_text.h"

namespace velmo::cpp {

namespace {

// The generated locals are named `result` and `sol` unless a name of the
// signature is already that: then the first of name1, name2, ... that is free.
std::string freshName(const std::string& base, const types::TopcoderProblemDescriptor& descriptor) {
  auto taken = [&](const std::string& name) {
    if (name == descriptor.tcClassName || name == descriptor.tcMethod.tcValueName) return true;
    return std::any_of(
        descriptor.tcMethodParameters.begin(), descriptor.tcMethodParameters.end(),
        [&](const types::TopcoderValue& value) { return value.tcValueName == name; });
  };
  std::string name = base;
  for (int suffix = 1; taken(name); ++suffix) name = base + std::to_string(suffix);
  return name;
}

std::string resultLine(const types::TopcoderValue& method, const std::string& returnType,
                       const std::string& result) {
  // Numbers start at zero; strings and vectors are already empty when
  // default-constructed.
  bool isNumber =
      method.tcValueDimension == 0 && method.tcValueType != types::TopcoderType::TCString;
  return "        " + returnType + " " + result + (isNumber ? " = 0" : "") + ";";
}

std::string bridgeParameters(const std::vector<types::TopcoderValue>& parameters) {
  std::string text;
  for (const types::TopcoderValue& parameter : parameters)
    text += cppParameterDecl(parameter) + ", ";
  return text + "int";
}

}  // namespace

std::string topcoderSolutionText(const types::TopcoderProblemDescriptor& descriptor,
                                 std::string_view templateText) {
  const types::TopcoderValue& method = descriptor.tcMethod;
  const std::string returnType = cppTypeName(method.tcValueType, method.tcValueDimension);
  const std::string parameters = cppParameterList(descriptor.tcMethodParameters);
  const std::string result = freshName("result", descriptor);
  const std::string sol = freshName("sol", descriptor);
  return joinLines({
      std::string(templateText),
      "class " + descriptor.tcClassName + " {",
      "public:",
      // The submission builder keeps a declaration carrying this comment even
      // though nothing in the submitted file calls the method.
      "    /// velmo keep",
      "    " + returnType + " " + method.tcValueName + "(" + parameters + ") {",
      resultLine(method, returnType, result),
      "        return " + result + ";",
      "    }",
      "};",
      "",
      "",
      returnType + " solve(" + bridgeParameters(descriptor.tcMethodParameters) + ") {",
      "    " + descriptor.tcClassName + " " + sol + ";",
      "    return " + sol + "." + method.tcValueName + "(" +
          cppArgumentList(descriptor.tcMethodParameters) + ");",
      "}",
  });
}

}  // namespace velmo::cpp
