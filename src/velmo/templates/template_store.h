// The built-in templates, handed out with precedence for the workspace's own copies.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmo::config {
class Context;
}

namespace velmo::templates {

/// The template's current text: the user's copy in <root>/templates/<name> when
/// the user changed it, otherwise the built-in text (refreshing both copies).
/// Unknown names stop the command with "Internal error: unexpected template file requested".
std::string getTemplate(config::Context& context, std::string_view name);

/// Writes getTemplate(name) to destination unless an existing file is there.
void writeTemplateIfMissing(config::Context& context, std::string_view name,
                            const std::filesystem::path& destination);

/// What init installs: creates <root>/templates and <hidden>/templates (with
/// parents) and writes each built-in template, in table order, to its user
/// copy and then to its pristine copy, replacing what is there. The hidden
/// folder is the one that is or becomes <root>/.velmo (that one when empty).
/// Throws util::IoError on the first failure.
void writeAllTemplateCopies(const std::filesystem::path& root,
                            const std::filesystem::path& hiddenFolder = {});

}  // namespace velmo::templates
