/*
 * Serves the requests of one connection in turn until an answer ends it, the peer leaves or a time
 * limit passes. Each round makes a new HttpRequestReader, lets readRequest feed it from the
 * connection, calls the handler and writes the answer. The buffer lives outside the rounds, so
 * bytes of a next request that came early are kept for it.
 */
#include "velmo/server/http_connection.h"

#include <optional>
#include <string_view>

namespace velmo::server {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

HttpResponse errorResponse(int status) {
  return {status, std::string(reasonPhrase(status)) + "\n"};
}

// A request that the reader refused; one without room says how much all
// bodies may hold together.
HttpResponse refusalOf(const HttpRequestReader& reader, const HttpLimits& limits) {
  HttpResponse response = errorResponse(reader.errorStatus());
  // The total is shown in whole MiB: 67108864 bytes give 64. Without a budget the short phrase
  // stays as the body.
  if (response.status == 503 && limits.bodyBudget != nullptr) {
    response.body =
        "Service Unavailable: the requests being served hold the most body bytes "
        "that this server keeps at once (" +
        std::to_string(limits.bodyBudget->total() / (1024 * 1024)) + " MiB); try again\n";
  }
  return response;
}

}  // namespace

std::string formatHttpResponse(const HttpResponse& response, bool keepAlive) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " ";
  text += reasonPhrase(response.status);
  text += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
  text += std::to_string(response.body.size());
  text += "\r\n";
  // HTTP/1.1 keeps a connection open by default, so just the closing case needs a header. An open
  // one relies on the exact Content-Length to mark where the answer ends.
  if (!keepAlive) text += "Connection: close\r\n";
  text += "\r\n";
  text += response.body;
  return text;
}

namespace {

// Reads until the request is complete, has failed or has been refused (then
// the response to send is given), or the connection ends (nothing to send).
std::optional<HttpResponse> readRequest(Connection& connection, HttpRequestReader& reader,
                                        std::string& buffer, const HttpScreen& screen,
                                        const HttpLimits& limits, HttpTimes times) {
  const auto start = std::chrono::steady_clock::now();
  bool begun = false;
  bool screened = !screen;
  bool continueSent = false;
  for (;;) {
    // The request's time starts once, at its first bytes, which may be left over from the previous
    // round. A peer that sends slowly therefore cannot extend it.
    if (!buffer.empty() && !begun) {
      begun = true;
      connection.setDeadline(std::chrono::steady_clock::now() + times.request);
    }
    std::string_view pending = buffer;
    reader.feed(pending);
    // feed moves pending past what it used: with 30 of 100 bytes left over, the first 70 are
    // erased.
    buffer.erase(0, buffer.size() - pending.size());
    if (reader.status() == HttpRequestReader::Status::Failed) return refusalOf(reader, limits);
    // The screen runs once, and before the 100 Continue below, so a refused client is not invited
    // to send its body.
    if (!screened && reader.headersComplete()) {
      screened = true;
      if (std::optional<HttpResponse> refusal = screen(reader.request())) return refusal;
    }
    if (reader.status() == HttpRequestReader::Status::Complete) return std::nullopt;
    if (reader.expectsContinue() && !continueSent) {
      if (!connection.write("HTTP/1.1 100 Continue\r\n\r\n")) return std::nullopt;
      continueSent = true;
    }
    if (!begun) connection.setDeadline(start + times.firstByte);
    const Connection::ReadStatus got = connection.read(buffer, kReadSize);
    // A peer that runs out of time before its first byte gets no answer, just the end of the
    // connection.
    if (got == Connection::ReadStatus::TimedOut && begun) return errorResponse(408);
    if (got != Connection::ReadStatus::Data) return std::nullopt;
  }
}

}  // namespace

void serveHttpConnection(Connection& connection, const HttpHandler& handler,
                         const HttpScreen& screen, HttpLimits limits, HttpTimes times) {
  std::string buffer;
  for (;;) {
    HttpRequestReader reader(limits);
    if (std::optional<HttpResponse> refusal =
            readRequest(connection, reader, buffer, screen, limits, times)) {
      // The body's room is given back first, because the write and finish can wait on a slow peer.
      reader.releaseBody();
      if (connection.write(formatHttpResponse(*refusal, false))) connection.finish();
      return;
    }
    // No refusal can also mean that the connection ended midway, so the handler runs for a
    // complete request alone.
    if (reader.status() != HttpRequestReader::Status::Complete) return;
    connection.setBusy(true);
    const HttpResponse response = handler(reader.request());
    connection.setBusy(false);
    // The room is free again before the answer can reach the client.
    reader.releaseBody();
    const bool keepAlive = reader.keepAlive();
    if (!connection.write(formatHttpResponse(response, keepAlive)) || !keepAlive) return;
  }
}

}  // namespace velmo::server
