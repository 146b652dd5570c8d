/*
 * Decides from a request's header fields whether to refuse it, and words the refusal. The list
 * form passes fields one by one to the single-field form, which tests Origin against extension
 * schemes and Host against loopback names. Field names match in any ASCII case, and the functions
 * keep no state between calls.
 */
#include "velmo/server/request_origin.h"

#include <algorithm>
#include <array>

#include "velmo/types/ascii_case.h"
#include "velmo/util/escaped_text.h"

namespace velmo::server {
namespace {

using types::equalsIgnoringAsciiCase;
using types::startsWithIgnoringAsciiCase;

bool isExtensionOrigin(std::string_view origin) {
  static constexpr std::array<std::string_view, 3> kSchemes = {
      "chrome-extension://", "moz-extension://", "safari-web-extension://"};
  return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
    // The strict size test refuses a bare scheme with no extension identifier after it.
    return origin.size() > scheme.size() && startsWithIgnoringAsciiCase(origin, scheme);
  });
}

// "localhost:8080" splits at the last colon into "localhost" and "8080", and "[::1]:80" into
// "[::1]" and "80". "localhost:" is refused for its empty port, and an unbracketed "::1" because
// ":" is left as the host.
bool isLoopbackHost(std::string_view host) {
  // An optional port: a colon and digits after the name ("]" ends an IPv6 one).
  const std::size_t colon = host.ends_with(']') ? std::string_view::npos : host.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (port.empty() || !std::all_of(port.begin(), port.end(), isDigit)) return false;
    host = host.substr(0, colon);
  }
  return host == "127.0.0.1" || host == "[::1]" || equalsIgnoringAsciiCase(host, "localhost");
}

std::string refusal(std::string_view field, std::string_view value, std::string_view why) {
  std::string line = "Refused a request with ";
  line += field;
  line += ": ";
  line += util::escapeControlCharacters(value);
  line += " (";
  line += why;
  line += ')';
  return line;
}

}  // namespace

std::optional<std::string> refusalOfHeaderField(std::string_view name, std::string_view value) {
  if (equalsIgnoringAsciiCase(name, "Origin") && !isExtensionOrigin(value))
    return refusal("Origin", value, "a web page, not a browser extension");
  if (equalsIgnoringAsciiCase(name, "Host") && !isLoopbackHost(value))
    return refusal("Host", value, "not this machine");
  return std::nullopt;
}

std::optional<std::string> refusalOfHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& fields) {
  // Repeated fields are each checked, so an acceptable first Origin doesn't excuse a second one.
  for (const auto& [name, value] : fields) {
    if (auto reason = refusalOfHeaderField(name, value)) return reason;
  }
  return std::nullopt;
}

}  // namespace velmo::server
