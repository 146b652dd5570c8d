#include "velmo/templates/builtin_templates.h"

#include <array>

#include "velmo/resources/embedded_resources.h"

namespace velmo::templates {

std::span<const BuiltinTemplate> builtinTemplates() {
  // main_template.cpp and test_template.cpp come last: the order is the one
  // init writes the copies in, not alphabetical.
  static const std::array<BuiltinTemplate, 12> table = {{
      {"codelite_project_template.project", velmo_codelite_project_template.bytes()},
      {"codelite_workspace_template.workspace", velmo_codelite_workspace_template.bytes()},
      {"main_template.cs", velmo_main_template_cs.bytes()},
      {"solution_template.cpp", velmo_solution_template_cpp.bytes()},
      {"solution_template.cs", velmo_solution_template_cs.bytes()},
      {"test_template.cs", velmo_test_template_cs.bytes()},
      {"topcoder_serialize.h", velmo_topcoder_serialize_h.bytes()},
      {"topcoder_solution_template.cpp", velmo_topcoder_solution_template_cpp.bytes()},
      {"topcoder_solution_template.cs", velmo_topcoder_solution_template_cs.bytes()},
      {"vs_common.props", velmo_vs_common_props.bytes()},
      {"main_template.cpp", velmo_main_template_cpp.bytes()},
      {"test_template.cpp", velmo_test_template_cpp.bytes()},
  }};
  return table;
}

const BuiltinTemplate* findBuiltinTemplate(std::string_view name) {
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace velmo::templates
