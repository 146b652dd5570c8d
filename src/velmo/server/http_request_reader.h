// Incremental reading of HTTP/1.x requests from the bytes of one connection:
// the request line, the header fields and a body framed by Content-Length or
// by chunked transfer coding. Pure: the connection feeds it what it receives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmo/server/body_budget.h"

namespace velmo::server {

struct HttpRequest {
  std::string method;
  std::string target;
  /// The y of HTTP/1.y.
  int minorVersion = 1;
  /// Field names as sent; values without the white space around them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpLimits {
  /// The request line and the header fields together (trailers included).
  std::size_t maxHeaderBytes = 64 * 1024;
  std::size_t maxBodyBytes = 8 * 1024 * 1024;
  /// Shared with the requests of other connections: the room that all their
  /// bodies take together. None: no bound across requests.
  BodyBudget* bodyBudget = nullptr;
};

class HttpRequestReader {
 public:
  enum class Status { NeedMore, Complete, Failed };

  explicit HttpRequestReader(HttpLimits limits = {})
      : limits_(limits), bodyRoom_(limits.bodyBudget) {}

  /// Consumes bytes from the front of input until the request is complete or
  /// fails; what is left belongs to the next request on the connection.
  Status feed(std::string_view& input);

  Status status() const { return status_; }
  /// Whether the header fields have been read (the body may still follow).
  bool headersComplete() const;
  /// Whether the client waits for "100 Continue" before it sends the body.
  bool expectsContinue() const { return expectContinue_ && bodyPending(); }
  /// Whether the client asked to keep the connection open after this request.
  bool keepAlive() const { return keepAlive_; }
  /// The request once Complete.
  const HttpRequest& request() const { return request_; }
  /// Frees the body and gives its room back to the body budget, for when
  /// the request has been handled or refused.
  void releaseBody();
  /// Once Failed: the status to answer (400, 413, 431, 501, 503 or 505).
  /// The room of a body is taken from the body budget before any of it is
  /// stored: all of a Content-Length at once, the room of a chunked body as
  /// its chunks announce they need it (doubling, up to maxBodyBytes). A body
  /// for which the budget has no room left fails with 503; the room is
  /// given back when the reader ends.
  int errorStatus() const { return errorStatus_; }

 private:
  enum class Phase { RequestLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

  Status fail(int status);
  bool takeLine(std::string_view& input, std::string& line);
  Status acceptRequestLine(std::string_view line);
  Status acceptHeader(std::string_view line);
  Status endOfHeaders();
  Status acceptChunkSize(std::string_view line);
  bool bodyPending() const;
  bool makeBodyRoom(std::size_t bytes);

  HttpLimits limits_;
  BodyReservation bodyRoom_;
  Phase phase_ = Phase::RequestLine;
  Status status_ = Status::NeedMore;
  HttpRequest request_;
  std::string line_;
  std::size_t headerBytes_ = 0;
  std::size_t remaining_ = 0;
  bool chunked_ = false;
  bool expectContinue_ = false;
  bool keepAlive_ = true;
  bool haveLength_ = false;
  int errorStatus_ = 0;
};

}  // namespace velmo::server
