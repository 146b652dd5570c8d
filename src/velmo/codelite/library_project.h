// The Codelite project of the user's library folder <root>/cpplib: a static
// library whose source list follows the .cpp and .h files of the folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmo::config {
class Context;
}

namespace velmo::codelite {

/// The names of the regular files (links followed) directly in the folder
/// whose extension, after the last ".", is exactly "cpp" or "h", sorted by
/// code point. Names XML cannot hold as they are (not UTF-8, control
/// characters) are left out. Throws util::IoError when the folder cannot be
/// listed.
std::vector<std::string> listCpplibSources(const std::filesystem::path& folder);

/// Creates <root>/cpplib/cpplib.project from the project template when no file
/// is there (printing "cpplib.project for Codelite successfully generated."),
/// otherwise reads it; then brings its source list up to date and writes it.
/// A template that cannot be made into the library project stops the command
/// with "Couldn't create cpplib.project: " and the reason, writing no project;
/// an existing file that is malformed or has no source folder is reported as
/// "Couldn't update cpplib.project: " and the reason (a malformed file is left
/// as it is). I/O failures throw util::IoError.
void generateCpplibProject(config::Context& context);

}  // namespace velmo::codelite
