/*
 * Produces the Codelite files for a problem. The language recorded in the problem's state goes to
 * the caller's function, whose answer decides between no files, projects alone, or projects built
 * against cpplib. The workspace has to come last, because it lists the project files found on disk
 * at that moment. The problem project's post-build step calls this same executable again with
 * "make".
 */
#include "velmo/codelite/codelite_feature.h"

#include <algorithm>
#include <vector>

#include "velmo/codelite/library_project.h"
#include "velmo/codelite/project_file.h"
#include "velmo/codelite/workspace_file.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_files.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;

// A character not accepted here, such as a space, "~", "$" or a byte outside ASCII, makes
// quoteForShell quote the whole word.
bool isShellSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./+,:@%=").find(c) != std::string_view::npos;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is written by closing the quotes, adding an escaped quote and reopening them: it's becomes
// 'it'\''s'. An empty word becomes '', since without quotes it would vanish from the command line.
std::string quoteForShell(std::string_view word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), isShellSafe)) {
    return std::string(word);
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ProjectDefinition problemProject(const std::string& problemId, bool withLibrary) {
  ProjectDefinition project;
  project.name = problemId;
  project.sourceFiles = {problemId + ".cpp", problemId + "_test.cpp"};
  project.includePaths = {"."};
  if (withLibrary) {
    project.includePaths.push_back("../cpplib");
    project.libraryPaths = {"../cpplib/$(ConfigurationName)"};
    project.libraries = {"cpplib"};
    project.dependencies = {"cpplib"};
  }
  // On Linux this link names the running executable, so the build calls the same binary whatever
  // the PATH holds; read_symlink throws when the link cannot be read.
  project.postBuildCommand = postBuildCommand(fs::read_symlink("/proc/self/exe"));
  return project;
}

/// One project for every problem: the file that make writes in the root.
ProjectDefinition submissionProject() {
  ProjectDefinition project;
  project.name = "submission";
  project.sourceFiles = {"../submission.cpp"};
  project.includePaths = {"."};
  return project;
}

}  // namespace

void generateCodeliteProjects(config::Context& context, const std::string& problemId,
                              const CodeliteProjectsOf& projectsOf) {
  const config::ConfigFileHandle state = config::readProblemState(context, problemId);
  const auto language = context.getProp<std::string>(state, "problem", "language");
  const types::CodeliteProjects projects = projectsOf(language);
  if (projects == types::CodeliteProjects::None) return;

  const bool withLibrary = projects == types::CodeliteProjects::WithLibrary;
  if (withLibrary) generateCpplibProject(context);
  writeCodeliteProject(context, context.root() / problemId, problemProject(problemId, withLibrary));
  writeCodeliteProject(context, context.root() / "submission", submissionProject());
  generateCodeliteWorkspace(context);
}

void regenerateCodeliteWorkspace(config::Context& context, const std::string&) {
  generateCodeliteWorkspace(context);
}

std::string postBuildCommand(const fs::path& executable) {
  return quoteForShell(executable.native()) + " make";
}

}  // namespace velmo::codelite
