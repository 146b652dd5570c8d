#include "velmo/codelite/project_file.h"

#include <optional>
#include <string>

#include "velmo/codelite/xml_files.h"
#include "velmo/config/config_error.h"
#include "velmo/util/console.h"
#include "velmo/util/fs_helpers.h"

namespace velmo::codelite {
namespace {

XmlDocument makeProjectDocument(config::Context& context, const ProjectDefinition& project) {
  Result<XmlDocument> document = parseTemplate(context, kProjectTemplate);
  if (!document) config::throwMessage(document.error());
  if (document->forest.empty()) config::throwMessage("Couldn't find CodeLite_Project");
  if (std::optional<std::string> error = runXmlEdit(*document, [&](XmlCursor& cursor) {
        makeCodeliteProject(cursor, project, kExecutableProject);
      })) {
    config::throwMessage(*error);
  }
  return std::move(document).value();
}

}  // namespace

void writeCodeliteProject(config::Context& context, const std::filesystem::path& directory,
                          const ProjectDefinition& project) {
  const std::string fileName = project.name + ".project";
  const std::filesystem::path path = directory / fileName;
  if (util::isFile(path)) {
    util::putTextLn(fileName + " already exists. Not overwriting");
  } else {
    util::putTextLn("Generating " + fileName + " for Codelite");
    util::createDirectory(directory);
    writeXmlFile(path, makeProjectDocument(context, project));
  }
  // The intermediate folders of the template's two configurations.
  util::createDirectories(directory / "Release");
  util::createDirectories(directory / "Debug");
}

}  // namespace velmo::codelite
