/*
 * Builds the class text from the method's descriptor. Parameter declarations and names are
 * gathered first, because the local's name can be chosen only once all parameter names are known.
 */
#include "velmo/csharp/csharp_solution_text.h"

#include <set>
#include <vector>

#include "velmo/csharp/csharp_names.h"
#include "velmo/csharp/csharp_value_text.h"
#include "velmo/util/join_text.h"

namespace velmo::csharp {

std::string csharpSolutionClass(const types::TopcoderProblemDescriptor& descriptor) {
  const types::TopcoderValue& method = descriptor.tcMethod;
  const std::string returnType = csharpTypeName(method.tcValueType, method.tcValueDimension);
  std::vector<std::string> declarations;
  std::set<std::string, std::less<>> parameterNames;
  for (const types::TopcoderValue& parameter : descriptor.tcMethodParameters) {
    declarations.push_back(csharpDeclaration(parameter));
    parameterNames.insert(parameter.tcValueName);
  }
  types::TopcoderValue result = resultValue(method);
  // C# refuses a local named like a parameter: a parameter "result" makes the local "result_", and
  // parameters "result" and "result_" make it "result__".
  result.tcValueName = freshName(result.tcValueName, parameterNames);
  // C# also rejects returning an unassigned local, hence the default(...) initializer.
  return util::joinLines({
      "public class " + descriptor.tcClassName,
      "{",
      "    public " + returnType + " " + method.tcValueName + "(" +
          util::joinText(declarations, ", ") + ")",
      "    {",
      "        " + csharpDeclaration(result) + " = default(" + returnType + ");",
      "        return " + result.tcValueName + ";",
      "    }",
      "}",
  });
}

}  // namespace velmo::csharp
