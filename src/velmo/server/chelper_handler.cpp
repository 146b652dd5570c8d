#include "velmo/server/chelper_handler.h"

#include "velmo/server/chelper_request.h"
#include "velmo/server/received_problems.h"
#include "velmo/util/console.h"

namespace velmo::server {

void handleCHelperRequest(const std::filesystem::path& root, std::string_view bytes,
                          import::HtmlParserTable parsers) {
  const CHelperRequest request = readCHelperRequest(bytes);
  if (const auto* refusal = std::get_if<CHelperRefusal>(&request)) {
    util::putTextLn(refusal->line);
    return;
  }
  const auto* page = std::get_if<CHelperPage>(&request);
  if (page == nullptr) return;
  const std::optional<types::HtmlParser> parser =
      import::findHtmlParserByName(page->parserName, parsers);
  if (!parser) {
    util::putTextLn("'" + page->parserName + "' not supported");
    return;
  }
  Result<types::ParsedProblem> parsed = parser->parseFromHtml(page->page);
  if (!parsed) {
    util::putTextLn("Error while parsing the problem: " + parsed.error());
    return;
  }
  saveReceivedProblems(root, {std::move(parsed).value()});
}

}  // namespace velmo::server
