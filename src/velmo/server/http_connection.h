// HTTP/1.1 over one connection: requests read one after another (kept alive
// when the client asks), each answered by the handler's response.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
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
/// Looks at a request once its header fields are read (its body is still
/// empty): a response refuses it before its body is read.
using HttpScreen = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

struct HttpTimes {
  /// From the connection, or from the end of the previous request, to the
  /// first byte of a request.
  std::chrono::milliseconds firstByte{3000};
  /// From that first byte to the end of the request.
  std::chrono::milliseconds request{30000};
};

/// "HTTP/1.1 <status> <reason>", the framing header fields, then the body.
std::string formatHttpResponse(const HttpResponse& response, bool keepAlive);

/// Serves requests until the client closes, asks to close, sends nothing for
/// times.firstByte (closed without a word), sends a request that cannot be
/// read (answered 400, 413, 431, 501 or 505 and closed) or whose body finds
/// no room left in limits.bodyBudget (answered 503, naming the budget, and
/// closed; the room a request takes is given back once it is answered), a
/// request that the screen refuses (answered with the screen's response and
/// closed), or a request takes longer than times.request (answered 408). A client that
/// sends "Expect: 100-continue" gets "100 Continue" before its body is read.
/// Any method and target reach the handler; the connection is busy while the
/// handler runs.
void serveHttpConnection(Connection& connection, const HttpHandler& handler,
                         const HttpScreen& screen = {}, HttpLimits limits = {},
                         HttpTimes times = {});

}  // namespace velmo::server
