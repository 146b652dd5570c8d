/*
 * Turns the bytes of one connection into an outcome in three stages: read the request, look up its
 * parser, parse the page. The first stage that fails decides the report. The outcome is only
 * returned here; printing or saving it is left to the caller.
 */
#include "velmo/server/chelper_handler.h"

#include "velmo/server/chelper_request.h"
#include "velmo/util/escaped_text.h"

namespace velmo::server {

CHelperOutcome interpretCHelperRequest(std::string_view bytes, import::HtmlParserTable parsers) {
  // refusal and page point into this object, so it must live until parsing is done.
  const CHelperRequest request = readCHelperRequest(bytes);
  if (const auto* refusal = std::get_if<CHelperRefusal>(&request))
    return CHelperReport{util::escapeControlCharacters(refusal->line)};
  const auto* page = std::get_if<CHelperPage>(&request);
  // Neither a refusal nor a page leaves only CHelperIgnored.
  if (page == nullptr) return std::monostate{};
  const std::optional<types::HtmlParser> parser =
      import::findHtmlParserByName(page->parserName, parsers);
  if (!parser) {
    return CHelperReport{util::escapeControlCharacters("'" + page->parserName + "' not supported")};
  }
  Result<types::ParsedProblem> parsed = parser->parseFromHtml(page->page);
  if (!parsed) {
    return CHelperReport{
        util::escapeControlCharacters("Error while parsing the problem: " + parsed.error())};
  }
  return std::move(parsed).value();
}

}  // namespace velmo::server
