// The Codelite workspace velmo.workspace in the workspace root: every project
// found on disk, the active problem's marked, in both build configurations.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmo::config {
class Context;
}

namespace velmo::codelite {

/// The names d of the root's entries for which <root>/<d>/<d>.project is a
/// file (links followed), sorted by code point. Throws util::IoError when the
/// root cannot be listed.
std::vector<std::string> findCodeliteProjects(const std::filesystem::path& root);

/// Rebuilds the root's Project entries and the BuildMatrix configurations
/// "Debug" and "Release" of <root>/velmo.workspace (made from the workspace
/// template when missing) from the projects on disk, keeping everything else
/// of the file. A file the edit cannot use (malformed, no Codelite_Workspace
/// element, no BuildMatrix) is reported as "Couldn't generate Codelite
/// workspace: " and the reason and left as it is. Stops the command when
/// there is no active problem or the template cannot be had; I/O failures
/// throw util::IoError.
void generateCodeliteWorkspace(config::Context& context);

}  // namespace velmo::codelite
