// Who may send problems: the browser extensions, never a web page. A page
// open in the browser can post to a loopback port without asking (the browser
// sends no preflight for a plain-text body), and a page on a host name that
// it points at 127.0.0.1 (DNS rebinding) can even read the reply; both show
// in the header fields that the browser adds and the page cannot change.
// Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::server {

/// Why a header field refuses the request, or nothing. An Origin field must
/// name an extension (chrome-extension://, moz-extension:// or
/// safari-web-extension://): a web origin (http:, https:, "null") is a page.
/// A Host field must name this machine's loopback (127.0.0.1, localhost or
/// [::1], with or without a port). Other fields, and requests without either
/// field (no browser sends such a request), pass. The reason is one line,
/// "Refused a request with Origin: <value> (a web page, not a browser
/// extension)" or "Refused a request with Host: <value> (not this machine)",
/// with control characters of the value escaped.
std::optional<std::string> refusalOfHeaderField(std::string_view name, std::string_view value);

/// The first refusal among the header fields, in their order.
std::optional<std::string> refusalOfHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace velmo::server
