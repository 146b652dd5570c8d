/*
 * Turns the project template into project files on disk. The template is parsed and edited in
 * memory, and it is written only when the whole edit succeeded. Errors travel as Result values
 * until writeCodeliteProject throws them to stop the command. A project file that already exists
 * is neither read nor changed.
 */
#include "velmo/codelite/project_file.h"

#include <optional>
#include <string>

#include "velmo/codelite/xml_files.h"
#include "velmo/config/config_error.h"
#include "velmo/util/console.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::codelite {

Result<XmlDocument> editProjectTemplate(config::Context& context,
                                        const std::function<void(XmlCursor&)>& edit) {
  Result<XmlDocument> document = parseTemplate(context, kProjectTemplate);
  if (!document) return document;
  // Tested before the edit because a cursor needs a node to stand on; on an empty forest its
  // constructor throws std::logic_error, which runXmlEdit lets through.
  if (document->forest.empty()) return unexpected(std::string("Couldn't find CodeLite_Project"));
  if (std::optional<std::string> error = runXmlEdit(*document, edit)) return unexpected(*error);
  return document;
}

void writeCodeliteProject(config::Context& context, const std::filesystem::path& directory,
                          const ProjectDefinition& project) {
  const std::string fileName = project.name + ".project";
  const std::filesystem::path path = directory / fileName;
  if (util::isFile(path)) {
    util::putTextLn(fileName + " already exists. Not overwriting");
  } else {
    util::putTextLn("Generating " + fileName + " for Codelite");
    util::createDirectory(directory);
    Result<XmlDocument> document = editProjectTemplate(context, [&](XmlCursor& cursor) {
      makeCodeliteProject(cursor, project, kExecutableProject);
    });
    // The directory has been created by now but the project file has not, so a later run tries
    // again instead of reporting the project as existing.
    if (!document) config::throwMessage(document.error());
    writeXmlFile(path, *document);
  }
  // The intermediate folders of the template's two configurations.
  util::createDirectories(directory / "Release");
  util::createDirectories(directory / "Debug");
}

}  // namespace velmo::codelite
