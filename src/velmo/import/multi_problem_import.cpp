#include "velmo/import/multi_problem_import.h"

#include <algorithm>
#include <optional>

#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/config/workspace_lock.h"
#include "velmo/import/problem_activation.h"
#include "velmo/util/concurrent_groups.h"
#include "velmo/util/escaped_text.h"

namespace velmo::import {

Result<types::ParsedProblem> fetchAndParseProblem(std::string_view url,
                                                  ProblemParserTable parsers) {
  std::optional<types::ProblemParser> parser = findProblemParser(url, parsers);
  if (!parser) {
    return unexpected("Couldn't find problem parser for URL: " +
                      util::escapeControlCharacters(url));
  }
  return parser->parseProblemFromUrl(url);
}

void parseProblems(config::Context& context, std::size_t groupSize,
                   const std::vector<std::string>& urls, ProblemParserTable parsers,
                   FeatureTable features) {
  const std::vector<Result<types::ParsedProblem>> fetched = util::mapConcurrentlyInGroups(
      groupSize, [parsers](const std::string& url) { return fetchAndParseProblem(url, parsers); },
      urls);

  std::vector<std::string> failures;
  const auto saveAll = [&] {
    for (std::size_t i = urls.size(); i-- > 0;) {
      // The links came from a page: shown with their control characters escaped.
      const std::string url = util::escapeControlCharacters(urls[i]);
      const Result<types::ParsedProblem>& parsed = fetched[i];
      if (!parsed) {
        failures.push_back(url + ": " + parsed.error());
        continue;
      }
      config::catchError(
          context, [&] { saveParsedProblem(context, parsed->problem, parsed->tests, features); },
          [&](const config::ConfigError& error) {
            failures.push_back(url + ": " + config::describeError(error));
          });
    }
    if (failures.empty()) return;
    std::string message = "Some problems failed to parse.\n";
    for (const std::string& failure : failures) message += failure + "\n";
    config::throwMessage(std::move(message));
  };
  // The saves change the active problem and each problem's language: under
  // one lock they are written together once every save is done, or not at
  // all when one failed. Nothing to save needs no lock.
  const bool anySaved = std::any_of(fetched.begin(), fetched.end(), [](const auto& result) {
    return result && !parsedProblemRefusal(result->problem, result->tests);
  });
  if (anySaved) {
    config::withWorkspaceLock(context, saveAll);
  } else {
    saveAll();
  }
}

}  // namespace velmo::import
