/*
 * Builds the built-in template table from an included list and searches it by exact name.
 */
#include "velmo/templates/builtin_templates.h"

#include "velmo/resources/embedded_resources.h"

namespace velmo::templates {

std::span<const BuiltinTemplate> builtinTemplates() {
  // Static storage keeps the returned span and the entry pointers valid after the call.
  static const BuiltinTemplate table[] = {
#define VELMO_BUILTIN_TEMPLATE(symbol, file) {file, symbol.bytes()},
#include "velmo/resources/builtin_template_list.inc"
#undef VELMO_BUILTIN_TEMPLATE
  };
  return table;
}

const BuiltinTemplate* findBuiltinTemplate(std::string_view name) {
  for (const BuiltinTemplate& entry : builtinTemplates()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace velmo::templates
