// Every judge's page parser and contest page walk gives its result or an
// error text for any page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmo/parsers/codechef_parser.h"
#include "velmo/parsers/codeforces_parser.h"
#include "velmo/parsers/contest_pages.h"
#include "velmo/parsers/gcj_parser.h"
#include "velmo/parsers/hackerrank_parser.h"
#include "velmo/parsers/poj_parser.h"
#include "velmo/parsers/rcc_parser.h"
#include "velmo/parsers/timus_parser.h"
#include "velmo/parsers/yandex_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  using Parse = velmo::Result<velmo::types::ParsedProblem> (*)(std::string_view);
  // The parsers share one signature, which lets a single table of function pointers hold them. A
  // parser listed here is fuzzed with no other change.
  static constexpr Parse parsers[] = {
      velmo::parsers::parseCodeforcesProblem, velmo::parsers::parseCodeChefProblem,
      velmo::parsers::parseTimusProblem,      velmo::parsers::parseGcjProblem,
      velmo::parsers::parsePojProblem,        velmo::parsers::parseRccProblem,
      velmo::parsers::parseHackerRankProblem, velmo::parsers::parseYandexProblem};
  // Each parser gets the same page, whichever judge it might resemble. The results are discarded
  // because either outcome is acceptable; what fails the run is a crash, a sanitizer report or an
  // exception that escapes.
  for (Parse parse : parsers) (void)parse(page);
  (void)velmo::parsers::codeforcesProblemUrls(page);
  (void)velmo::parsers::codeChefProblemUrls(page);
  (void)velmo::parsers::rccContestProblems(page);
  return 0;
}
