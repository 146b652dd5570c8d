// Absolute URIs in the syntax of RFC 3986, read only far enough to give the
// host of the authority.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo::util {

/// The parts of an absolute URI that the tool looks at.
struct Uri {
  std::string scheme;
  /// The host of the authority as written (a registered name, an IPv4 address
  /// or a bracketed IP literal), without user information and port; absent
  /// when the URI has no authority ("mailto:x").
  std::optional<std::string> host;
  /// The path as written, after the authority ("" or beginning with "/"
  /// when there is one).
  std::string path;
};

/// The URI when the whole text is one absolute URI (scheme ":" hier-part
/// ["?" query] ["#" fragment]); nothing for a relative reference, surrounding
/// blanks or any character the grammar does not allow.
std::optional<Uri> parseAbsoluteUri(std::string_view text);

}  // namespace velmo::util
