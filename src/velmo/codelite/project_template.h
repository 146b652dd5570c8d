// The edit that turns the project template into a concrete Codelite project,
// and the source-list update the library project also runs on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/codelite/xml_cursor.h"

namespace velmo::codelite {

inline constexpr std::string_view kExecutableProject = "Executable";
inline constexpr std::string_view kStaticLibraryProject = "Static Library";

/// What a project holds besides its type; paths are relative to the project's
/// folder and stored as given.
struct ProjectDefinition {
  std::string name;
  /// The File entries of the source folder, in order.
  std::vector<std::string> sourceFiles;
  /// IncludePath, LibraryPath and Library entries of the global settings.
  std::vector<std::string> includePaths;
  std::vector<std::string> libraryPaths;
  std::vector<std::string> libraries;
  /// The Project entries of Dependencies.
  std::vector<std::string> dependencies;
  /// The Command of every configuration's PostBuild; none leaves PostBuild alone.
  std::optional<std::string> postBuildCommand;
};

/// Onto the first element CodeLite_Project after the first top-level node;
/// fails with "Couldn't find CodeLite_Project".
void goToProjectElement(XmlCursor& cursor);

/// Sets the project's name and its type (on Settings and every Configuration),
/// makes the source folder list exactly the source files, appends the include
/// paths to the global Compiler and the library paths and libraries to the
/// global Linker, replaces the dependencies and, with a post-build command,
/// sets it in every configuration. Ends on the first top-level node. Fails with
/// "Couldn't find CodeLite_Project", "Couldn't find VirtualDirectory" or "No
/// <element> child found" for a missing part of the skeleton.
void makeCodeliteProject(XmlCursor& cursor, const ProjectDefinition& project,
                         std::string_view type);

/// Makes the named File entries of the source folder (the first VirtualDirectory
/// named "src", letter case ignored) equal the files as multisets: entries that
/// stay keep their place, missing files are appended in list order, File
/// elements without a Name are kept. True when it changed anything. Ends on the
/// source folder; fails with "Couldn't find VirtualDirectory".
bool syncSourceFiles(XmlCursor& cursor, const std::vector<std::string>& files);

/// With the cursor on a Configuration: its first PostBuild (created when
/// missing) holds only a Command, Enabled="yes", whose text is the command.
/// Ends on the Configuration.
void setPostBuildStep(XmlCursor& cursor, const std::string& command);

}  // namespace velmo::codelite
