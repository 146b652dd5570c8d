/*
 * Turns a contest URL into saved problems along two routes. For sites that link to their problems,
 * the page is downloaded, a site-specific walk extracts the links, and parseProblems fetches and
 * saves them. The RCC page yields parsed problems directly, so they are saved here without further
 * downloads. Failures arrive as Result values and are rethrown through config::throwMessage before
 * the next step can use a missing value.
 */
#include "velmo/import/contest_import.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "velmo/config/config_error.h"
#include "velmo/import/multi_problem_import.h"
#include "velmo/import/problem_activation.h"
#include "velmo/parsers/contest_pages.h"
#include "velmo/types/unicode.h"
#include "velmo/util/uri.h"

namespace velmo::import {
namespace {

using ProblemUrlWalk =
    std::function<Result<std::vector<std::string>>(std::string_view page, std::string_view scheme)>;

std::string downloadOrThrow(const parsers::PageDownload& download, std::string_view url) {
  Result<std::string> page = download(url);
  if (!page) config::throwMessage(std::move(page).error());
  return std::move(page).value();
}

// Problem links keep the contest URL's scheme when it is plain http, so a
// contest read over http (through a proxy, say) is read over http throughout.
std::string linkScheme(std::string_view contestUrl) {
  const std::optional<util::Uri> uri = util::parseAbsoluteUri(contestUrl);
  if (uri && types::toLowerSimple(uri->scheme) == "http") return "http";
  return "https";
}

types::ContestParser linkedProblemsParser(std::function<bool(std::string_view)> urlMatches,
                                          ProblemUrlWalk walk, std::size_t groupSize,
                                          parsers::PageDownload download,
                                          ProblemParserTable problems, FeatureTable features) {
  // Captured by copy because the returned parser runs after this call has ended. The feature table
  // is a span, so only the view is copied: its entries must outlive the parser.
  return {std::move(urlMatches), [=](config::Context& context, std::string_view url) {
            const std::string page = downloadOrThrow(download, url);
            Result<std::vector<std::string>> urls = walk(page, linkScheme(url));
            if (!urls) config::throwMessage(std::move(urls).error());
            parseProblems(context, groupSize, *urls, problems, features);
          }};
}

}  // namespace

std::vector<types::ContestParser> makeContestParsers(const parsers::PageDownload& download,
                                                     ProblemParserTable problems,
                                                     FeatureTable features) {
  types::ContestParser rcc{parsers::isRccContestUrl,
                           [=](config::Context& context, std::string_view url) {
                             Result<std::vector<types::ParsedProblem>> parsed =
                                 parsers::rccContestProblems(downloadOrThrow(download, url));
                             if (!parsed) config::throwMessage(std::move(parsed).error());
                             // Problems A, B, C are saved as C, B, A, leaving the first one
                             // active, as parseProblems does. A throw while saving B means A is
                             // never tried.
                             for (auto it = parsed->rbegin(); it != parsed->rend(); ++it) {
                               saveParsedProblem(context, it->problem, it->tests, features);
                             }
                           }};
  return {
      linkedProblemsParser(parsers::isCodeforcesContestUrl, parsers::codeforcesProblemUrls, 3,
                           download, problems, features),
      linkedProblemsParser(parsers::isCodeChefContestUrl, parsers::codeChefProblemUrls, 1, download,
                           problems, features),
      std::move(rcc),
  };
}

}  // namespace velmo::import
