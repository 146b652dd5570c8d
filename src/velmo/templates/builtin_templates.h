// The table of the twelve built-in templates, compiled into the executable.
#pragma once

#include <span>
#include <string_view>

namespace velmo::templates {

/// One built-in template: a file name of one component and its UTF-8 text.
struct BuiltinTemplate {
  std::string_view name;
  std::string_view text;
};

/// The twelve built-in templates in their fixed order. Needs no input or output.
std::span<const BuiltinTemplate> builtinTemplates();

/// The entry whose name equals name exactly (case-sensitive), or nullptr.
const BuiltinTemplate* findBuiltinTemplate(std::string_view name);

}  // namespace velmo::templates
