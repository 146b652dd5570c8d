#include "velmo/commands/problem_command.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/text_file_access.h"
#include "velmo/import/page_download.h"
#include "velmo/import/problem_activation.h"
#include "velmo/import/scaffold_step.h"
#include "velmo/types/problem_type_text.h"
#include "velmo/util/console.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwParseError(const std::string& error) {
  config::throwMessage("Encountered a problem while parsing:\n" + error + "\n");
}

void saveOrThrow(config::Context& context, Result<types::ParsedProblem> parsed,
                 import::FeatureTable features) {
  if (!parsed) throwParseError(parsed.error());
  import::saveParsedProblem(context, parsed->problem, parsed->tests, features);
}

void createEmptyProblem(config::Context& context, const std::string& id,
                        const std::string& typeText, import::FeatureTable features) {
  Result<types::ProblemType> type = types::readProblemType(typeText);
  if (!type) {
    const std::string& reason = type.error();
    config::throwMessage("Incorrect problem type: " + typeText +
                         (reason.empty() ? "" : " (" + reason + ")"));
  }
  if (config::isReservedProblemId(id)) config::throwMessage(config::reservedProblemIdMessage(id));
  if (!config::isNewProblemIdFromCommandLine(id)) {
    config::throwMessage(id +
                         " is not recognized as a supported URL. To create an empty problem, "
                         "input a valid problem ID (a string of alphanumeric characters)");
  }
  import::createNewProblem(context, types::Problem{id, id, std::move(*type)}, {}, features);
  util::putTextLn("Problem successfully created in folder " + id);
}

}  // namespace

void parseProblem(config::Context& context, const std::string& urlOrName,
                  const std::string& typeText, const std::optional<std::string>& lang,
                  const std::optional<std::string>& fromFile, const ImportTables& tables) {
  if (fromFile) {
    std::optional<types::HtmlParser> parser =
        import::findHtmlParserForUrl(urlOrName, tables.htmlParsers);
    if (!parser) config::throwMessage("File parser for URL " + urlOrName + " not found");
    // A saved page is held to the limit of a downloaded one: parsing costs
    // memory in proportion to the page.
    const std::size_t limit = import::DownloadSettings{}.maxPageBytes;
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(fs::path(*fromFile), sizeError);
    if (!sizeError && size > limit) {
      config::throwMessage("Page file " + util::nameToText(*fromFile) + " is larger than " +
                           std::to_string(limit >> 20) + " MiB");
    }
    const std::string page = config::readTextFileOrThrow(fs::path(*fromFile));
    saveOrThrow(context, parser->parseFromHtml(page), tables.features);
  } else if (auto parser = import::findProblemParser(urlOrName, tables.problemParsers)) {
    saveOrThrow(context, parser->parseProblemFromUrl(urlOrName), tables.features);
  } else {
    createEmptyProblem(context, urlOrName, typeText, tables.features);
  }

  if (lang) import::switchLanguage(context, *lang, tables.features);
}

}  // namespace velmo::commands
