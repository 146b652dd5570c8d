#include "velmo/server/chelper_handler.h"

#include "velmo/server/chelper_request.h"
#include "velmo/server/received_problems.h"
#include "velmo/util/console.h"
#include "velmo/util/escaped_text.h"

namespace velmo::server {

void handleCHelperRequest(const std::filesystem::path& root, std::string_view bytes,
                          std::stop_token stop, import::HtmlParserTable parsers) {
  const CHelperRequest request = readCHelperRequest(bytes);
  if (const auto* refusal = std::get_if<CHelperRefusal>(&request)) {
    util::putTextLn(util::escapeControlCharacters(refusal->line));
    return;
  }
  const auto* page = std::get_if<CHelperPage>(&request);
  if (page == nullptr) return;
  const std::optional<types::HtmlParser> parser =
      import::findHtmlParserByName(page->parserName, parsers);
  if (!parser) {
    util::putTextLn(util::escapeControlCharacters("'" + page->parserName + "' not supported"));
    return;
  }
  Result<types::ParsedProblem> parsed = parser->parseFromHtml(page->page);
  if (!parsed) {
    util::putTextLn("Error while parsing the problem: " +
                    util::escapeControlCharacters(parsed.error()));
    return;
  }
  saveReceivedProblems(root, {std::move(parsed).value()}, std::move(stop));
}

}  // namespace velmo::server
