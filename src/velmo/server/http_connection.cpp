#include "velmo/server/http_connection.h"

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
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

HttpResponse errorResponse(int status) {
  return {status, std::string(reasonPhrase(status)) + "\n"};
}

}  // namespace

std::string formatHttpResponse(const HttpResponse& response, bool keepAlive) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " ";
  text += reasonPhrase(response.status);
  text += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
  text += std::to_string(response.body.size());
  text += "\r\n";
  if (!keepAlive) text += "Connection: close\r\n";
  text += "\r\n";
  text += response.body;
  return text;
}

void serveHttpConnection(Connection& connection, const HttpHandler& handler, HttpLimits limits,
                         std::chrono::milliseconds requestTime) {
  std::string buffer;
  for (;;) {
    HttpRequestReader reader(limits);
    connection.setDeadline(std::chrono::steady_clock::now() + requestTime);
    bool begun = !buffer.empty();
    bool continueSent = false;
    std::string_view pending = buffer;
    reader.feed(pending);
    buffer.erase(0, buffer.size() - pending.size());
    while (reader.status() == HttpRequestReader::Status::NeedMore) {
      if (reader.expectsContinue() && !continueSent) {
        if (!connection.write("HTTP/1.1 100 Continue\r\n\r\n")) return;
        continueSent = true;
      }
      const Connection::ReadStatus got = connection.read(buffer, kReadSize);
      if (got == Connection::ReadStatus::TimedOut && begun) {
        connection.write(formatHttpResponse(errorResponse(408), false));
        return;
      }
      if (got != Connection::ReadStatus::Data) return;
      begun = true;
      pending = buffer;
      reader.feed(pending);
      buffer.erase(0, buffer.size() - pending.size());
    }
    if (reader.status() == HttpRequestReader::Status::Failed) {
      if (connection.write(formatHttpResponse(errorResponse(reader.errorStatus()), false))) {
        connection.finish();
      }
      return;
    }
    const HttpResponse response = handler(reader.request());
    const bool keepAlive = reader.keepAlive();
    if (!connection.write(formatHttpResponse(response, keepAlive)) || !keepAlive) return;
  }
}

}  // namespace velmo::server
