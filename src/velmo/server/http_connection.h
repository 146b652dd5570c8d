// HTTP/1.1 over one connection: requests read one after another (kept alive
// when the client asks), each answered by the handler's response.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "velmo/server/connection.h"
#include "velmo/server/http_request_reader.h"

namespace velmo::server {

struct HttpResponse {
  int status = 200;
  /// Sent as text/plain in UTF-8.
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

/// "HTTP/1.1 <status> <reason>", the framing header fields, then the body.
std::string formatHttpResponse(const HttpResponse& response, bool keepAlive);

/// Serves requests until the client closes, asks to close, sends a request
/// that cannot be read (answered 400, 413, 431, 501 or 505 and closed), or a
/// request takes longer than requestTime (answered 408 when it had begun).
/// A client that sends "Expect: 100-continue" gets "100 Continue" before its
/// body is read. Any method and target reach the handler.
void serveHttpConnection(Connection& connection, const HttpHandler& handler, HttpLimits limits = {},
                         std::chrono::milliseconds requestTime = std::chrono::seconds(30));

}  // namespace velmo::server
