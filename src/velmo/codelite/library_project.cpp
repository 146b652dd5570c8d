/*
 * Keeps a static-library project in step with the source files in the cpplib folder. A missing
 * project is built from the template in memory, while an existing one is parsed from disk. Both
 * then take the same last step, which lists the folder, edits the File entries and writes the
 * document. A template that cannot be edited stops the command, whereas an existing project that
 * cannot be updated only causes a printed message.
 */
#include "velmo/codelite/library_project.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "velmo/codelite/project_file.h"
#include "velmo/codelite/project_template.h"
#include "velmo/codelite/xml_files.h"
#include "velmo/codelite/xml_printer.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/util/console.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::codelite {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCreateFailure = "Couldn't create cpplib.project: ";
constexpr std::string_view kUpdateFailure = "Couldn't update cpplib.project: ";

// Only the text after the last dot counts, and letter case matters: "a.test.cpp" passes, while
// "a.CPP", "a.hpp" and "Makefile" do not.
bool isLibrarySource(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  return (extension == "cpp" || extension == "h") && isXmlCharacterData(name);
}

// The source list stays empty here, so makeCodeliteProject clears the template's named File
// entries; updateLibraryProject fills in the real ones afterwards.
ProjectDefinition libraryProject() {
  ProjectDefinition project;
  project.name = "cpplib";
  project.includePaths = {"."};
  return project;
}

/// Every configuration builds lib<project>.a in its intermediate folder, where
/// the problem projects look for the library.
void setLibraryOutput(XmlCursor& cursor) {
  goToProjectElement(cursor);
  cursor.descendPath({"Settings"});
  cursor.forEachChild(elementNamed("Configuration"), [](XmlCursor& configuration) {
    configuration.descendPath({"General"});
    // For the project name "cpplib" this gives libcpplib.a, the file name a linker looks for when
    // a problem project lists the library "cpplib".
    configuration.setAttribute("OutputFile", "$(IntermediateDirectory)/lib$(ProjectName).a");
    configuration.goToParent("Already in root");
  });
}

/// Brings the source list up to date and writes the document, changed or not;
/// a document without a source folder is written as it was.
void updateLibraryProject(XmlDocument document, const fs::path& folder, const fs::path& file) {
  const std::vector<std::string> sources = listCpplibSources(folder);
  // The edit runs on a copy that replaces the document only on success, so after an error the
  // write below puts back the content that was passed in.
  if (std::optional<std::string> error =
          runXmlEdit(document, [&](XmlCursor& cursor) { syncSourceFiles(cursor, sources); })) {
    util::putTextLn(std::string(kUpdateFailure) + *error);
  }
  writeXmlFile(file, document);
}

}  // namespace

std::vector<std::string> listCpplibSources(const fs::path& folder) {
  const std::vector<fs::path> entries = util::listDirectory(folder);
  std::vector<std::string> sources;
  for (const fs::path& entry : util::selectFlagged(entries, util::mapIsFile(entries))) {
    std::string name = entry.filename().string();
    if (isLibrarySource(name)) sources.push_back(std::move(name));
  }
  // Directory order is unspecified; sorting makes the entries of a new project come out in the
  // same order for the same files.
  std::sort(sources.begin(), sources.end());
  return sources;
}

void generateCpplibProject(config::Context& context) {
  const fs::path folder = context.root() / "cpplib";
  const fs::path file = folder / "cpplib.project";
  if (util::isFile(file)) {
    Result<XmlDocument> existing = readXmlFile(file);
    // Rewriting what could not be read would lose the user's project.
    if (!existing) {
      util::putTextLn(std::string(kUpdateFailure) + existing.error());
      return;
    }
    // A document without nodes cannot carry a cursor: XmlCursor would throw std::logic_error,
    // which runXmlEdit does not turn into a message.
    if (existing->forest.empty()) {
      util::putTextLn(std::string(kUpdateFailure) + "Couldn't find CodeLite_Project");
      return;
    }
    updateLibraryProject(std::move(existing).value(), folder, file);
    return;
  }
  util::createDirectory(folder);
  Result<XmlDocument> created = editProjectTemplate(context, [](XmlCursor& cursor) {
    makeCodeliteProject(cursor, libraryProject(), kStaticLibraryProject);
    setLibraryOutput(cursor);
  });
  // Thrown before the project file is written, so the next run starts from the template again
  // instead of finding a half-made project.
  if (!created) config::throwMessage(std::string(kCreateFailure) + created.error());
  util::putTextLn("cpplib.project for Codelite successfully generated.");
  updateLibraryProject(std::move(created).value(), folder, file);
}

}  // namespace velmo::codelite
