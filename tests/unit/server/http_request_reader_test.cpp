/*
 * Feeds request texts to HttpRequestReader and compares what comes out: the body, keep-alive, the
 * error status, the bytes left over and the room taken from a shared body budget. One helper
 * drives a fresh reader over an input in pieces until it completes, fails or runs out of bytes,
 * and returns that reader for the checks. Two builders frame bodies by length or by chunks for the
 * budget tests. There the budget has to outlive the readers, which get a pointer to it.
 */
#include "velmo/server/http_request_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::server {
namespace {

using Status = HttpRequestReader::Status;

struct Outcome {
  Status status;
  HttpRequestReader reader;
  std::size_t left;
};

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Feeds the bytes in pieces of the given size.
Outcome readAll(std::string_view bytes, std::size_t piece, HttpLimits limits = {}) {
  HttpRequestReader reader(limits);
  while (!bytes.empty() && reader.status() == Status::NeedMore) {
    std::string_view part = bytes.substr(0, piece);
    // feed shortens the view it is given to the bytes it did not use, so the size is kept
    // beforehand: 7 bytes with 2 left over remove 5 from the input.
    const std::size_t size = part.size();
    reader.feed(part);
    bytes.remove_prefix(size - part.size());
    if (!part.empty()) break;  // the request ended inside this piece
  }
  // Braced values are evaluated from left to right, so the status is read before the reader is
  // moved from. A budget share must move along, or the local reader's end would give it back too
  // early.
  return {reader.status(), std::move(reader), bytes.size()};
}

TEST(HttpRequestReaderTest, BodiesFramedByLengthOrByChunksWhateverTheReads) {
  struct Case {
    std::string bytes;
    std::string body;
    bool keepAlive;
  };
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", "hello", true},
      {"GET /any/path?q HTTP/1.1\r\n\r\n", "", true},
      {"\r\nPUT / HTTP/1.1\ncontent-length:  3 \n\nabc", "abc", true},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5;ext=1\r\nhello\r\nA\r\n, world!!!\r\n0\r\nTrailer: x\r\n\r\n",
       "hello, world!!!", true},
      {"POST / HTTP/1.1\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", "x", false},
      {"POST / HTTP/1.0\r\nContent-Length: 1\r\n\r\nx", "x", false},
      {"POST / HTTP/1.0\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx", "x", true},
  };
  for (const Case& c : cases) {
    // Single bytes put a break inside line ends and chunk sizes, 7 breaks at uneven places, and
    // the full size needs one call; the results must agree.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
      Outcome outcome = readAll(c.bytes, piece);
      ASSERT_EQ(outcome.status, Status::Complete) << c.bytes << " in pieces of " << piece;
      EXPECT_EQ(outcome.reader.request().body, c.body) << c.bytes;
      EXPECT_EQ(outcome.reader.keepAlive(), c.keepAlive) << c.bytes;
      EXPECT_EQ(outcome.left, 0u) << c.bytes;
    }
  }
}

TEST(HttpRequestReaderTest, MalformedOrOversizedRequestsFailWithTheirStatus) {
  struct Case {
    std::string bytes;
    int status;
  };
  // At most 100 bytes of request head and 10 of body. The chunked 413 case announces 8 + 3 = 11
  // and must fail on the second size line, since no data follows it; 30 repeated fields make 180
  // bytes and must fail without a closing blank line.
  const HttpLimits limits{100, 10};
  const Case cases[] = {
      {"POST /\r\n\r\n", 400},
      {"POST  / HTTP/1.1\r\n\r\n", 400},
      {"POST / HTTP/2.0\r\n\r\n", 505},
      {"POST / HTTX/1.1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n3\r\n", 413},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nz\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
      {"POST / HTTP/1.1\r\nX: " + std::string(100, 'a') + "\r\n\r\n", 431},
      {"POST / HTTP/1.1\r\n" + repeated("X: a\r\n", 30), 431},
  };
  for (const Case& c : cases) {
    Outcome outcome = readAll(c.bytes, 3, limits);
    ASSERT_EQ(outcome.status, Status::Failed) << c.bytes;
    EXPECT_EQ(outcome.reader.errorStatus(), c.status) << c.bytes;
  }
}

TEST(HttpRequestReaderTest, PipelinedRequestsAndContinue) {
  std::string_view input =
      "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nabPOST /b HTTP/1.1\r\n\r\n";
  HttpRequestReader first;
  // The call must stop after the two body bytes and leave the second request in input, ready for
  // another reader.
  EXPECT_EQ(first.feed(input), Status::Complete);
  EXPECT_EQ(first.request().target, "/a");
  EXPECT_EQ(input, "POST /b HTTP/1.1\r\n\r\n");

  std::string_view headers = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
  HttpRequestReader waiting;
  // A client that sends Expect: 100-continue may hold its body back, so the header facts must be
  // readable while the reader still waits for the 2 body bytes.
  EXPECT_EQ(waiting.feed(headers), Status::NeedMore);
  EXPECT_TRUE(waiting.headersComplete());
  EXPECT_TRUE(waiting.expectsContinue());
  std::string_view body = "ok";
  EXPECT_EQ(waiting.feed(body), Status::Complete);
  EXPECT_EQ(waiting.request().body, "ok");
}

std::string lengthFramed(std::size_t length) {
  return "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
         std::string(length, 'b');
}

// Sizes are written in hexadecimal, so 100 becomes 64. A 0 in the list would end the body early,
// as the closing chunk does.
std::string chunkFramed(const std::vector<std::size_t>& chunks) {
  std::string bytes = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t size : chunks) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%zx", size);
    bytes += std::string(hex) + "\r\n" + std::string(size, 'c') + "\r\n";
  }
  return bytes + "0\r\n\r\n";
}

// The budget holds what the bodies' storage holds, taken before a byte of
// them is stored and given back whole; a body that finds no room fails.
TEST(HttpRequestReaderTest, BodiesTakeTheirRoomFromTheSharedBudget) {
  struct Case {
    std::string bytes;
    std::size_t budget;
    int status;         // 0: complete
    std::size_t taken;  // from the budget while the reader holds the body
  };
  const std::size_t kMax = 4096;
  // Growth takes the larger of the need and twice the room, capped at 4096: 100 + 101 needs 201,
  // more than 200, while 3000 + 1000 would double to 6000 and gets 4096. With a budget of 200 the
  // step to 201 fails and the first 100 stay taken.
  const Case cases[] = {
      {lengthFramed(1000), 1000, 0, 1000},
      {lengthFramed(1001), 1000, 503, 0},
      {lengthFramed(5000), 100000, 413, 0},  // too large is told apart from no room
      {lengthFramed(0), 0, 0, 0},
      // Chunks: room for the first, then doubled, never past maxBodyBytes.
      {chunkFramed({100, 100}), 1000, 0, 200},
      {chunkFramed({100, 101}), 1000, 0, 201},
      {chunkFramed({100, 10, 10}), 1000, 0, 200},
      {chunkFramed({3000, 1000}), 10000, 0, kMax},
      {chunkFramed({100, 101}), 200, 503, 100},
      {chunkFramed({900}), 800, 503, 0},
  };
  for (const Case& c : cases) {
    // Declared outside the block so that the reader ends first; the last check then shows that its
    // destructor gives nothing back a second time after releaseBody.
    BodyBudget budget(c.budget);
    {
      Outcome outcome = readAll(c.bytes, 64, HttpLimits{100, kMax, &budget});
      EXPECT_EQ(outcome.status, c.status == 0 ? Status::Complete : Status::Failed) << c.bytes;
      if (c.status != 0) {
        EXPECT_EQ(outcome.reader.errorStatus(), c.status) << c.bytes;
      }
      EXPECT_EQ(c.budget - budget.left(), c.taken) << c.bytes;
      if (c.status == 0) {
        // The storage is what was taken (a short one has a small minimum).
        EXPECT_LE(outcome.reader.request().body.capacity(), std::max<std::size_t>(c.taken, 30));
      }
      outcome.reader.releaseBody();
      EXPECT_EQ(budget.left(), c.budget) << c.bytes;
    }
    EXPECT_EQ(budget.left(), c.budget) << c.bytes;
  }
}

TEST(HttpRequestReaderTest, ReadersShareOneBudgetUntilTheyEnd) {
  BodyBudget budget(1500);
  const HttpLimits limits{100, 4096, &budget};
  // The optional lets reset end this reader in mid-test. Until then 1500 - 1000 = 500 is left, so
  // another 1000 fails and 500 fits exactly.
  std::optional<Outcome> first = readAll(lengthFramed(1000), 100, limits);
  ASSERT_EQ(first->status, Status::Complete);
  EXPECT_EQ(readAll(lengthFramed(1000), 100, limits).reader.errorStatus(), 503);
  EXPECT_EQ(readAll(lengthFramed(500), 100, limits).status, Status::Complete);
  first.reset();
  EXPECT_EQ(readAll(lengthFramed(1500), 100, limits).status, Status::Complete);
  EXPECT_EQ(budget.left(), 1500u);
}

}  // namespace
}  // namespace velmo::server
