/*
 * Picks a contest parser by URL and hands it the whole import; a URL that no parser accepts ends
 * in an exception before any import starts.
 */
#include "velmo/commands/contest_command.h"

#include <optional>

#include "velmo/config/config_error.h"

namespace velmo::commands {

void parseContest(config::Context& context, const std::string& url,
                  import::ContestParserTable parsers) {
  std::optional<types::ContestParser> parser = import::findContestParser(url, parsers);
  if (!parser) config::throwMessage(url + " is not recognized as a supported contest URL");
  parser->parseContestFromUrl(context, url);
}

}  // namespace velmo::commands
