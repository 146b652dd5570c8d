#include "velmo/cpp/topcoder_harness_text.h"

#include <vector>

#include "velmo/cpp/signature_text.h"

namespace velmo::cpp {

std::string topcoderHarnessText(const types::TopcoderProblemDescriptor& descriptor,
                                std::string_view templateText) {
  const types::TopcoderValue& method = descriptor.tcMethod;
  std::vector<std::string> lines = {
      "#define VELMO_TOPCODER 1",
      "#define VELMO_TC_RETURN_TYPE " + cppTypeName(method.tcValueType, method.tcValueDimension),
      "#define VELMO_TC_PARAM_LIST \\",
  };
  // Every parameter line continues the definition; the empty line ends it, so
  // a method without parameters gets an empty list.
  for (const types::TopcoderValue& parameter : descriptor.tcMethodParameters) {
    lines.push_back("    VELMO_TC_PARAM(" +
                    cppTypeName(parameter.tcValueType, parameter.tcValueDimension) + ", " +
                    parameter.tcValueName + ")\\");
  }
  lines.emplace_back();
  lines.emplace_back(templateText);
  return joinLines(lines);
}

}  // namespace velmo::cpp
