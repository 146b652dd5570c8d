/*
 * Rebuilds the project lists of velmo.workspace from what is on disk. The root folder is scanned
 * for project files, the existing workspace file or else the template is parsed, and listProjects
 * puts the names found into it in a single edit. Because the names come from the scan, a project
 * has to be written before this runs in order to appear. A parse or edit error handed back as a
 * value is printed rather than thrown, and the workspace file is then not written.
 */
#include "velmo/codelite/workspace_file.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "velmo/codelite/xml_cursor.h"
#include "velmo/codelite/xml_files.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/workspace_state.h"
#include "velmo/util/console.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWorkspaceTemplate = "codelite_workspace_template.workspace";

void reportFailure(const std::string& reason) {
  util::putTextLn("Couldn't generate Codelite workspace: " + reason);
}

// For the name "sum" the Path is "sum/sum.project", relative to the workspace root, the same
// layout findCodeliteProjects looks for.
XmlNode workspaceProject(const std::string& name, const std::string& activeProblem) {
  std::vector<XmlAttribute> attributes{{"Name", name}, {"Path", name + "/" + name + ".project"}};
  if (name == activeProblem) attributes.push_back({"Active", "Yes"});
  return makeElement("Project", std::move(attributes));
}

void listProjects(XmlCursor& cursor, const std::vector<std::string>& projects,
                  const std::string& activeProblem) {
  cursor.goToRoot();
  if (!cursor.toNextMatch(elementNamed("Codelite_Workspace"))) {
    failXmlEdit("Couldn't find Codelite_Workspace");
  }
  cursor.removeChildren(elementNamed("project"));
  cursor.descendPath({"BuildMatrix"});
  for (const std::string& name : projects) {
    // The cursor stays on BuildMatrix while each project goes in just before it, so the sorted
    // order is kept: first a, then a, b, both ahead of BuildMatrix.
    cursor.insertLeftSibling(workspaceProject(name, activeProblem));
  }

  cursor.removeChildren(elementNamed("WorkspaceConfiguration"));
  for (const std::string configuration : {"Debug", "Release"}) {
    // The cursor moves onto the new WorkspaceConfiguration, so the Project elements inserted next
    // land inside it.
    cursor.insertLastChild(
        makeElement("WorkspaceConfiguration", {{"Name", configuration}, {"Selected", "yes"}}));
    for (const std::string& name : projects) {
      cursor.insertLastChild(
          makeElement("Project", {{"Name", name}, {"ConfigName", configuration}}));
      cursor.goToParent();
    }
    // Back to BuildMatrix; otherwise the Release configuration would be nested inside Debug.
    cursor.goToParent();
  }
}

}  // namespace

std::vector<std::string> findCodeliteProjects(const fs::path& root) {
  std::vector<std::string> projects;
  // Whole entry names: a problem folder "a.b" holds a.b/a.b.project, and no
  // other entry ("a.txt" beside a folder "a") names a project a second time.
  for (const fs::path& entry : util::listDirectory(root)) {
    std::string name = entry.filename().string();
    // The library and submission projects are picked up here as well, since cpplib/cpplib.project
    // and submission/submission.project follow the same layout as a problem's project.
    if (util::isFile(entry / (name + ".project"))) projects.push_back(std::move(name));
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

void generateCodeliteWorkspace(config::Context& context) {
  const std::vector<std::string> projects = findCodeliteProjects(context.root());
  // Archiving the last active problem leaves none: the workspace then marks
  // no project, and the archive that was made is not reported as a failure.
  const std::string activeProblem = config::findActiveProblem(context).value_or("");

  const fs::path file = context.root() / "velmo.workspace";
  Result<XmlDocument> document =
      util::isFile(file) ? readXmlFile(file) : parseTemplate(context, kWorkspaceTemplate);
  if (!document) return reportFailure(document.error());
  // This case has to be caught before runXmlEdit, whose cursor would throw std::logic_error
  // instead of giving a reason to print.
  if (document->forest.empty()) return reportFailure("Couldn't find Codelite_Workspace");
  if (std::optional<std::string> error = runXmlEdit(
          *document, [&](XmlCursor& cursor) { listProjects(cursor, projects, activeProblem); })) {
    return reportFailure(*error);
  }
  writeXmlFile(file, *document);
}

}  // namespace velmo::codelite
