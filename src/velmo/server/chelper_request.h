// What the CHelper extension sends over its TCP connection: header lines, a
// blank line, the name of a page parser, then the page. Pure.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace velmo::server {

/// Whether the line holds a character that is not white space (the set of
/// types::isWhiteSpace: U+0085, U+2028 and U+2029 are not white space).
bool isNonBlankLine(std::string_view line);

/// The lead-in of the line that reports a request that is not UTF-8.
inline constexpr std::string_view kInvalidRequestPrefix = "Invalid request: ";

/// A request to parse: the parser name (trimmed, case kept) and the page,
/// each of its lines ending with a line feed.
struct CHelperPage {
  std::string parserName;
  std::string page;
};
/// A request that is answered by one console line and nothing else.
struct CHelperRefusal {
  std::string line;
};
/// A request that is dropped without a word (the parser name "json").
struct CHelperIgnored {};

using CHelperRequest = std::variant<CHelperPage, CHelperRefusal, CHelperIgnored>;

/// Reads the bytes of one connection: not UTF-8 gives "Invalid request: " and
/// the decoder's description; no line after the first blank line gives
/// "Invalid request!"; a header line "Origin: <a web origin>" or "Host: <not
/// this machine>" gives the refusal of refusalOfHeaderField. Lines end at each
/// line feed; a carriage return stays in its line.
CHelperRequest readCHelperRequest(std::string_view bytes);

}  // namespace velmo::server
