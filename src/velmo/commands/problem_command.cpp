#include "velmo/commands/problem_command.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/problem_identifier.h"
#include "velmo/config/text_file_access.h"
#include "velmo/config/workspace_lock.h"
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

// The page read or downloaded, and parsed: done before the workspace lock,
// which a download would hold for as long as it takes.
std::optional<types::ParsedProblem> readProblem(const std::string& urlOrName,
                                                const std::optional<std::string>& fromFile,
                                                const ImportTables& tables) {
  Result<types::ParsedProblem> parsed = unexpected(std::string());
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
    parsed = parser->parseFromHtml(page);
  } else if (auto parser = import::findProblemParser(urlOrName, tables.problemParsers)) {
    parsed = parser->parseProblemFromUrl(urlOrName);
  } else {
    return std::nullopt;
  }
  if (!parsed) throwParseError(parsed.error());
  // Refused before the lock is asked for: a refused page changes nothing.
  if (std::optional<std::string> refusal =
          import::parsedProblemRefusal(parsed->problem, parsed->tests)) {
    config::throwMessage(*refusal);
  }
  return std::move(*parsed);
}

types::Problem emptyProblem(const std::string& id, const std::string& typeText) {
  Result<types::ProblemType> type = types::readProblemType(typeText);
  if (!type) {
    const std::string& reason = type.error();
    config::throwMessage("Incorrect problem type: " + typeText +
                         (reason.empty() ? "" : " (" + reason + ")"));
  }
  if (std::optional<std::string> refusal = config::newProblemIdFromCommandLineRefusal(id)) {
    config::throwMessage(*refusal);
  }
  return types::Problem{id, id, std::move(*type)};
}

}  // namespace

void parseProblem(config::Context& context, const std::string& urlOrName,
                  const std::string& typeText, const std::optional<std::string>& lang,
                  const std::optional<std::string>& fromFile, const ImportTables& tables) {
  const std::optional<types::ParsedProblem> parsed = readProblem(urlOrName, fromFile, tables);
  const std::optional<types::Problem> empty =
      parsed ? std::nullopt : std::optional(emptyProblem(urlOrName, typeText));

  // One lock over the problem and its language: the activation is written
  // with the language, or not at all when the language step fails, and the
  // lines said meanwhile follow the writes.
  config::withWorkspaceLock(context, [&] {
    if (parsed) {
      import::saveParsedProblem(context, parsed->problem, parsed->tests, tables.features);
    } else {
      import::createNewProblem(context, *empty, {}, tables.features);
      util::putTextLn("Problem successfully created in folder " + empty->problemId);
    }
    if (lang) import::switchLanguage(context, *lang, tables.features);
  });
}

}  // namespace velmo::commands
