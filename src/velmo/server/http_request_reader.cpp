/*
 * Turns the bytes of one connection into one HTTP/1.x request, however they are split across
 * calls. feed runs a state machine over phase_: takeLine gathers a whole line, the accept methods
 * check it and move the phase on, and body bytes are copied straight from the input while
 * remaining_ counts down. A refusal goes through fail, which ends the loop and keeps the status to
 * answer. Nothing returns a finished reader to its first phase, so the next request needs a new
 * reader.
 */
#include "velmo/server/http_request_reader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "velmo/types/ascii_case.h"

namespace velmo::server {
namespace {

// A chunk-size line holds a few hex digits and perhaps an extension.
constexpr std::size_t kMaxChunkLineBytes = 4096;

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Blanks and colons are not in the set, so a field line such as "Host : a" is refused with 400
  // instead of having its name trimmed.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

using types::equalsIgnoringAsciiCase;
using types::lowerAscii;

std::string_view trimBlanks(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Digits of the base, at least one and nothing else; false on overflow.
bool parseNumber(std::string_view text, unsigned base, std::size_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f') {
      digit = static_cast<unsigned>(lowerAscii(c) - 'a' + 10);
    } else {
      return false;
    }
    // Tested before multiplying, since a wrapped length would misplace the end of the body. In
    // base 16, "1f" gives 1, then 1 * 16 + 15 = 31.
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  return true;
}

}  // namespace

// The body's storage grows to exactly the room that the budget granted it.
bool HttpRequestReader::makeBodyRoom(std::size_t bytes) {
  std::string& body = request_.body;
  if (bytes <= body.capacity()) return true;
  // The budget is asked before anything is allocated, so a refusal leaves the body as it was and
  // the caller fails with 503.
  if (!bodyRoom_.growTo(bytes)) return false;
  std::string grown;
  grown.reserve(bytes);
  grown.append(body);
  body = std::move(grown);
  return true;
}

HttpRequestReader::Status HttpRequestReader::fail(int status) {
  errorStatus_ = status;
  status_ = Status::Failed;
  return status_;
}

// False means either that the line has not ended yet, its start being kept in line_ for the next
// feed, or that it is too long and the reader has failed; status_ tells them apart.
bool HttpRequestReader::takeLine(std::string_view& input, std::string& line) {
  const bool inHeader =
      phase_ == Phase::RequestLine || phase_ == Phase::Headers || phase_ == Phase::Trailers;
  const std::size_t cap =
      inHeader ? limits_.maxHeaderBytes - std::min(headerBytes_, limits_.maxHeaderBytes)
               : kMaxChunkLineBytes;
  const std::size_t end = input.find('\n');
  const std::size_t taken = end == std::string_view::npos ? input.size() : end + 1;
  // Checked before appending and without waiting for the newline, so line_ cannot outgrow the cap:
  // with 4090 bytes of a chunk line held, 10 more fail.
  if (line_.size() + taken > cap) {
    fail(inHeader ? 431 : 400);
    return false;
  }
  line_.append(input.substr(0, taken));
  input.remove_prefix(taken);
  if (end == std::string_view::npos) return false;
  // Line endings count too, and so do blank lines before the request line, so a client that sends
  // only those ends with 431.
  if (inHeader) headerBytes_ += line_.size();
  line_.pop_back();
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  line = std::move(line_);
  line_.clear();
  return true;
}

HttpRequestReader::Status HttpRequestReader::feed(std::string_view& input) {
  while (status_ == Status::NeedMore && !input.empty()) {
    if (phase_ == Phase::Body || phase_ == Phase::ChunkData) {
      const std::size_t taken = std::min(remaining_, input.size());
      request_.body.append(input.substr(0, taken));
      input.remove_prefix(taken);
      remaining_ -= taken;
      // Body and ChunkData are entered only with remaining_ above zero. A zero count would be
      // noticed only when further input arrived, so endOfHeaders and acceptChunkSize handle it
      // themselves.
      if (remaining_ == 0) {
        if (phase_ == Phase::Body) {
          phase_ = Phase::Done;
          status_ = Status::Complete;
        } else {
          phase_ = Phase::ChunkEnd;
        }
      }
      continue;
    }
    std::string line;
    if (!takeLine(input, line)) break;
    switch (phase_) {
      case Phase::RequestLine:
        // Empty lines before the request line are allowed and skipped.
        if (!line.empty()) acceptRequestLine(line);
        break;
      case Phase::Headers:
        if (line.empty()) {
          endOfHeaders();
        } else {
          acceptHeader(line);
        }
        break;
      case Phase::ChunkSize:
        acceptChunkSize(line);
        break;
      case Phase::ChunkEnd:
        if (!line.empty()) return fail(400);
        phase_ = Phase::ChunkSize;
        break;
      case Phase::Trailers:
        // Trailer fields are read past without being checked or stored; they still use up the
        // header limit.
        if (line.empty()) {
          phase_ = Phase::Done;
          status_ = Status::Complete;
        }
        break;
      default:
        break;
    }
  }
  return status_;
}

HttpRequestReader::Status HttpRequestReader::acceptRequestLine(std::string_view line) {
  const std::size_t first = line.find(' ');
  // The npos case is passed on because npos + 1 wraps to 0 and would search from the start again.
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return fail(400);
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  // Two spaces after the method give an empty target, refused here; a third space further on lands
  // in version and fails its length check.
  if (!isToken(method) || target.empty() || target.find_first_of(" \t") != std::string_view::npos)
    return fail(400);
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
      version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9')
    return fail(400);
  if (version[5] != '1') return fail(505);
  request_.method = method;
  request_.target = target;
  request_.minorVersion = version[7] - '0';
  // Only the default: HTTP/1.1 stays open and HTTP/1.0 closes, until a Connection field says
  // otherwise.
  keepAlive_ = request_.minorVersion >= 1;
  phase_ = Phase::Headers;
  return status_;
}

HttpRequestReader::Status HttpRequestReader::acceptHeader(std::string_view line) {
  // A continuation line (obsolete folding) is refused, as the standard allows.
  if (line.front() == ' ' || line.front() == '\t') return fail(400);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return fail(400);
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trimBlanks(line.substr(colon + 1));

  if (equalsIgnoringAsciiCase(name, "Content-Length")) {
    std::size_t length = 0;
    if (!parseNumber(value, 10, length)) return fail(400);
    // Until the body starts, remaining_ holds the declared length, so a repeated "5" passes while
    // "5" followed by "6" is refused.
    if (haveLength_ && length != remaining_) return fail(400);
    haveLength_ = true;
    remaining_ = length;
  } else if (equalsIgnoringAsciiCase(name, "Transfer-Encoding")) {
    if (chunked_) return fail(400);
    // The whole value must be "chunked"; a list such as "gzip, chunked" is answered 501.
    if (!equalsIgnoringAsciiCase(value, "chunked")) return fail(501);
    chunked_ = true;
  } else if (equalsIgnoringAsciiCase(name, "Expect")) {
    expectContinue_ = equalsIgnoringAsciiCase(value, "100-continue");
  } else if (equalsIgnoringAsciiCase(name, "Connection")) {
    std::string_view options = value;
    while (!options.empty()) {
      const std::size_t comma = options.find(',');
      const std::string_view option = trimBlanks(options.substr(0, comma));
      if (equalsIgnoringAsciiCase(option, "close")) keepAlive_ = false;
      if (equalsIgnoringAsciiCase(option, "keep-alive") && request_.minorVersion == 0)
        keepAlive_ = true;
      options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
    }
  }
  request_.headers.emplace_back(std::string(name), std::string(value));
  return status_;
}

// The framing is chosen only here because the two fields may come in either order. With neither of
// them, or with a length of 0, the request is complete at once.
HttpRequestReader::Status HttpRequestReader::endOfHeaders() {
  // Both framings at once is how requests are smuggled past proxies.
  if (chunked_ && haveLength_) return fail(400);
  if (chunked_) {
    phase_ = Phase::ChunkSize;
  } else if (haveLength_ && remaining_ > 0) {
    if (remaining_ > limits_.maxBodyBytes) return fail(413);
    if (!makeBodyRoom(remaining_)) return fail(503);
    phase_ = Phase::Body;
  } else {
    phase_ = Phase::Done;
    status_ = Status::Complete;
  }
  return status_;
}

HttpRequestReader::Status HttpRequestReader::acceptChunkSize(std::string_view line) {
  const std::size_t end = line.find_first_of("; \t");
  std::size_t size = 0;
  if (!parseNumber(line.substr(0, end), 16, size)) return fail(400);
  // The body never exceeds maxBodyBytes, so the subtraction cannot wrap, whereas adding a huge
  // size could. With a limit of 100 and 60 bytes held, "29" (41) is refused.
  if (size > limits_.maxBodyBytes - request_.body.size()) return fail(413);
  const std::size_t needed = request_.body.size() + size;
  // Doubling keeps many small chunks from copying the body each time: at capacity 1000 with 900
  // bytes held, a chunk of 200 needs 1100 and asks for 2000.
  const std::size_t doubled = std::min(2 * request_.body.capacity(), limits_.maxBodyBytes);
  if (needed > request_.body.capacity() && !makeBodyRoom(std::max(needed, doubled)))
    return fail(503);
  if (size == 0) {
    phase_ = Phase::Trailers;
  } else {
    remaining_ = size;
    phase_ = Phase::ChunkData;
  }
  return status_;
}

void HttpRequestReader::releaseBody() {
  request_.body = std::string();
  bodyRoom_.release();
}

bool HttpRequestReader::headersComplete() const {
  // fail leaves phase_ alone, so this stays false for a request refused in endOfHeaders, such as
  // one answered 413.
  return phase_ != Phase::RequestLine && phase_ != Phase::Headers;
}

bool HttpRequestReader::bodyPending() const {
  // ChunkSize comes back after each chunk, so the empty body is what marks the first one.
  return (phase_ == Phase::Body || phase_ == Phase::ChunkSize) && request_.body.empty();
}

}  // namespace velmo::server
