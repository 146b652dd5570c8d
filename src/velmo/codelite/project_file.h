// Writing a problem's or the submission's Codelite project, once: an existing
// project file belongs to the user.
#pragma once

#include <filesystem>
#include <functional>

#include "velmo/codelite/project_template.h"
#include "velmo/types/result.h"

namespace velmo::config {
class Context;
}

namespace velmo::codelite {

/// The project template's name in the template store.
inline constexpr std::string_view kProjectTemplate = "codelite_project_template.project";

/// The project template (the user's copy when changed) after the edit; the
/// error of a malformed template, "Couldn't find CodeLite_Project" for one
/// without any node, or the edit's error.
Result<XmlDocument> editProjectTemplate(config::Context& context,
                                        const std::function<void(XmlCursor&)>& edit);

/// Writes <directory>/<name>.project, an executable project made from the
/// template, unless a file (anything but a directory) is there; prints
/// "Generating <name>.project for Codelite" or "<name>.project already exists.
/// Not overwriting". Creates the directory (its parent must exist) and, in
/// both cases, its Release and Debug folders. A template that cannot be made
/// into the project stops the command with the edit's error ("Couldn't find
/// CodeLite_Project", ...) or the parse error, and nothing is written; I/O
/// failures throw util::IoError.
void writeCodeliteProject(config::Context& context, const std::filesystem::path& directory,
                          const ProjectDefinition& project);

}  // namespace velmo::codelite
