/*
 * Fills in the skeleton of a Codelite project by walking one cursor through it. The main steps
 * start again from the project element, so they do not depend on where the step before left the
 * cursor. Source files are reconciled with the entries already there, include paths, library paths
 * and libraries are added after existing ones, and dependencies are replaced. A missing part
 * raises an error through failXmlEdit, which discards the whole edit when it runs under
 * runXmlEdit.
 */
#include "velmo/codelite/project_template.h"

#include <algorithm>

namespace velmo::codelite {
namespace {

bool anyNode(const XmlNode&) { return true; }

/// Appends <element attribute="value"/> for each value, the cursor back on the
/// element it began on.
void appendEntries(XmlCursor& cursor, const std::string& element, const std::string& attribute,
                   const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    cursor.insertLastChild(makeElement(element, {{attribute, value}}));
    // insertLastChild leaves the cursor on the new entry; without this step back the next value
    // would be nested inside it.
    cursor.goToParent("Already in root");
  }
}

/// The first list less the second, each occurrence in the second cancelling
/// one equal occurrence in the first.
std::vector<std::string> multisetDifference(std::vector<std::string> from,
                                            const std::vector<std::string>& take) {
  // {a, a, b} less {a, c} gives {a, b}: one "a" is cancelled, and "c" finds nothing to cancel.
  for (const std::string& name : take) {
    const auto found = std::find(from.begin(), from.end(), name);
    if (found != from.end()) from.erase(found);
  }
  return from;
}

void goToSettings(XmlCursor& cursor) {
  goToProjectElement(cursor);
  cursor.descendPath({"Settings"});
}

}  // namespace

void goToProjectElement(XmlCursor& cursor) {
  cursor.goToRoot();
  if (!cursor.toNextMatch(elementNamed("CodeLite_Project"))) {
    failXmlEdit("Couldn't find CodeLite_Project");
  }
}

void makeCodeliteProject(XmlCursor& cursor, const ProjectDefinition& project,
                         std::string_view type) {
  goToProjectElement(cursor);
  cursor.setAttribute("Name", project.name);

  goToSettings(cursor);
  cursor.setAttribute("Type", type);
  cursor.forEachChild(elementNamed("Configuration"),
                      [&](XmlCursor& configuration) { configuration.setAttribute("Type", type); });

  syncSourceFiles(cursor, project.sourceFiles);

  goToProjectElement(cursor);
  cursor.descendPath({"Settings", "GlobalSettings", "Compiler"});
  appendEntries(cursor, "IncludePath", "Value", project.includePaths);
  // Up from Compiler to GlobalSettings, because Linker is looked up as a child of the current
  // element.
  cursor.goToParent("Already in root");
  cursor.descendPath({"Linker"});
  appendEntries(cursor, "LibraryPath", "Value", project.libraryPaths);
  appendEntries(cursor, "Library", "Value", project.libraries);

  goToProjectElement(cursor);
  cursor.descendPath({"Dependencies"});
  cursor.removeChildren(anyNode);
  appendEntries(cursor, "Project", "Name", project.dependencies);

  if (project.postBuildCommand) {
    goToSettings(cursor);
    cursor.forEachChild(elementNamed("Configuration"), [&](XmlCursor& configuration) {
      setPostBuildStep(configuration, *project.postBuildCommand);
    });
  }
  cursor.goToRoot();
}

bool syncSourceFiles(XmlCursor& cursor, const std::vector<std::string>& files) {
  goToProjectElement(cursor);
  if (!cursor.toFirstMatchingChild([](const XmlNode& node) {
        return isElementNamed("VirtualDirectory", node) && hasAttributeValue("Name", "src", node);
      })) {
    failXmlEdit("Couldn't find VirtualDirectory");
  }

  std::vector<std::string> existing;
  const NodePredicate isFile = elementNamed("File");
  for (const XmlNode& child : cursor.node().children) {
    if (!isFile(child)) continue;
    if (std::optional<std::string> name = getAttribute("Name", child)) {
      existing.push_back(std::move(*name));
    }
  }
  // With entries a, b, a and files a, c, toRemove is {b, a} and toAdd is {c}. The removal below
  // keeps the first "a", drops "b" and the second "a", and then "c" is appended, which leaves a,
  // c.
  const std::vector<std::string> toRemove = multisetDifference(existing, files);
  const std::vector<std::string> toAdd = multisetDifference(files, existing);
  // Only names and their counts are compared, so a list that differs in order alone counts as up
  // to date and is not rearranged.
  if (toRemove.empty() && toAdd.empty()) return false;

  // Each file keeps the first entry that names it; a second entry of one
  // name goes when the name is listed once, so no listed file loses its entry.
  std::vector<std::string> unclaimed = files;
  // The predicate uses up the unclaimed names as it goes, so it relies on being asked about each
  // child once, from front to back. Capturing by reference lets copies of the predicate share that
  // one list.
  cursor.removeChildren([&](const XmlNode& node) {
    if (!isFile(node)) return false;
    const std::optional<std::string> name = getAttribute("Name", node);
    if (!name) return false;
    const auto claim = std::find(unclaimed.begin(), unclaimed.end(), *name);
    if (claim == unclaimed.end()) return true;
    unclaimed.erase(claim);
    return false;
  });
  appendEntries(cursor, "File", "Name", toAdd);
  return true;
}

void setPostBuildStep(XmlCursor& cursor, const std::string& command) {
  // Either way the cursor is on PostBuild afterwards: a match descends into it, and
  // insertLastChild moves onto the element it adds.
  if (!cursor.toFirstMatchingChild(elementNamed("PostBuild"))) {
    cursor.insertLastChild(makeElement("PostBuild"));
  }
  cursor.removeChildren(anyNode);
  cursor.insertLastChild(makeElement("Command", {{"Enabled", "yes"}}));
  // Text, not raw: the command is a path that may hold "&" or "<".
  cursor.insertLastChild(makeText(command));
  // Three levels up: from the text to Command, to PostBuild, to Configuration.
  for (int level = 0; level < 3; ++level) cursor.goToParent("setPostBuildStep");
}

}  // namespace velmo::codelite
