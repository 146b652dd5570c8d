/*
 * Splits the bytes of one connection into header block, parser name and page. The text is decoded
 * once, then consumed from the front through rest, a view into the decoded string. A refused
 * header field ends the reading at once.
 */
#include "velmo/server/chelper_request.h"

#include "velmo/server/request_origin.h"
#include "velmo/types/unicode.h"
#include "velmo/util/utf8_decoder.h"

namespace velmo::server {

bool isNonBlankLine(std::string_view line) { return !types::trimWhiteSpace(line).empty(); }

CHelperRequest readCHelperRequest(std::string_view bytes) {
  Result<std::string> text = util::decodeUtf8Safe(bytes);
  if (!text) return CHelperRefusal{std::string(kInvalidRequestPrefix) + text.error()};
  std::string_view rest = *text;

  // Skip the header block, the first blank line included. A browser that
  // posts here writes its header fields into it: those of a web page refuse
  // the request.
  bool sawBlankLine = false;
  while (!rest.empty() && !sawBlankLine) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    sawBlankLine = !isNonBlankLine(line);
    // Splitting at the first colon keeps later ones in the value: "Host: localhost:80" gives
    // "Host" and "localhost:80".
    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      const std::string name = types::trimWhiteSpace(line.substr(0, colon));
      const std::string value = types::trimWhiteSpace(line.substr(colon + 1));
      if (auto refusal = refusalOfHeaderField(name, value)) return CHelperRefusal{*refusal};
    }
    // Without a line feed end is npos, and end + 1 would wrap to 0, so the loop would never
    // advance.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  // A blank line that ends the text is refused too, since no parser name follows it.
  if (!sawBlankLine || rest.empty()) return CHelperRefusal{"Invalid request!"};

  const std::size_t end = rest.find('\n');
  std::string name = types::trimWhiteSpace(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  if (name == "json") return CHelperIgnored{};
  std::string page(rest);
  // A page "abc" becomes "abc\n", while an empty page stays empty.
  if (!page.empty() && page.back() != '\n') page += '\n';
  return CHelperPage{std::move(name), std::move(page)};
}

}  // namespace velmo::server
