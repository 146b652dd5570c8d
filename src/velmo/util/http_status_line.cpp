/*
 * Peels one header line down with views, so the returned phrase points into the caller's buffer
 * and lives no longer than it.
 */
#include "velmo/util/http_status_line.h"

namespace velmo::util {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string_view> reasonPhrase(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (!line.starts_with("HTTP/")) return std::nullopt;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(blank + 1);
  if (rest.size() < 3 || !isDigit(rest[0]) || !isDigit(rest[1]) || !isDigit(rest[2]))
    return std::nullopt;
  rest.remove_prefix(3);
  // An engaged but empty result: "HTTP/2 200" is a status line without a phrase.
  if (rest.empty()) return rest;
  if (rest.front() != ' ') return std::nullopt;
  return rest.substr(1);
}

}  // namespace velmo::util
