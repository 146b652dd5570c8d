/*
 * Extracts the samples, the name and an identifier built from a letter of the name.
 * parseRccProblem just tokenizes; all extraction is in parseRccProblemTags, so a caller that
 * already holds tags gets the same result without a page text.
 */
#include "velmo/parsers/rcc_parser.h"

#include <unicode/uchar.h>

#include <optional>
#include <string>
#include <vector>

#include "velmo/html/tokenizer.h"
#include "velmo/types/unicode.h"

namespace velmo::parsers {
namespace {

// Decodes one character at a time and returns the bytes of the first one in a Unicode letter
// category, so a Cyrillic letter comes back whole. Digits, punctuation and invalid sequences are
// stepped over: "2) Max" gives "M".
std::optional<std::string> firstLetter(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const types::DecodedChar c = types::decodeUtf8At(name, pos);
    if (c.valid && (U_GET_GC_MASK(static_cast<UChar32>(c.codePoint)) & U_GC_L_MASK) != 0) {
      return std::string(name.substr(pos, c.length));
    }
    pos += c.length;
  }
  return std::nullopt;
}

}  // namespace

types::HtmlParser rccParser() { return {"rcc", isRccUrl, parseRccProblem}; }

bool isRccUrl(std::string_view url) {
  return hostIsOneOf(url, {"russiancodecup.ru", "www.russiancodecup.ru"});
}

Result<types::ParsedProblem> parseRccProblem(std::string_view page) {
  const html::Tags tags = html::tokenize(page);
  return parseRccProblemTags(tags);
}

Result<types::ParsedProblem> parseRccProblemTags(TagSpan tags) {
  std::vector<types::TestCase> tests =
      pairSamples(samplesAfter(tags, matching("<pre class=colorBlue>")));
  if (tests.empty()) return unexpected(std::string("Couldn't parse problem"));

  // The container is searched from the problem block on, so that one standing earlier in the tags
  // cannot supply the name.
  const std::size_t block = findTag(tags, matching("<div class='blueBlock hTask'>"));
  const std::optional<std::string> name =
      textAfter(tags, findTag(tags, matching("<div class=container>"), block));
  const std::optional<std::string> letter = name ? firstLetter(*name) : std::nullopt;
  return standardStreamProblem(name.value_or("Unknown"), "rcc" + letter.value_or("Unknown"),
                               std::move(tests));
}

}  // namespace velmo::parsers
