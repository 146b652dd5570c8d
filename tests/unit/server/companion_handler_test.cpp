/*
 * Checks the answers to a posted problem or contest when the server is stopping and when the
 * request is too large. Each request goes to the handler with a workspace path that is not there,
 * so a save that is tried fails visibly. The tests then compare status, body and printed text to
 * tell a refusal from a failed save.
 */
#include "velmo/server/companion_handler.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

namespace velmo::server {
namespace {

TEST(CompanionHandlerTest, ABodyDecodedWhileTheServerStopsIsNotSaved) {
  std::stop_source stop;
  // The stop is requested before the call, so the token is already set when the handler gets this
  // valid body. A failed save would also give status 500; the text is what shows that the stop was
  // the reason.
  stop.request_stop();
  const std::string body =
      R"({"name":"A","tests":[],"input":{"type":"stdin"},"output":{"type":"stdout"},)"
      R"("languages":{"java":{"taskClass":"TaskA"}}})";
  const HttpRequest request{"POST", "/", 1, {}, body};
  testing::internal::CaptureStdout();
  const HttpResponse response =
      handleCompanionRequest("/nonexistent/workspace", request, stop.get_token());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The server is stopping\n");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "The server is stopping\n");
}

// A contest of `problems` problems holding `tests` tests between them.
std::string contestBody(std::size_t problems, std::size_t tests) {
  std::string body = R"({"result":[)";
  for (std::size_t i = 0; i < problems; ++i) {
    // The first problems take one extra test each until the remainder is used up: 7 tests over 3
    // problems give 3, 2 and 2.
    const std::size_t own = tests / problems + (i < tests % problems ? 1 : 0);
    body += i == 0 ? "" : ",";
    body += R"({"name":"A","input":{"type":"stdin"},"output":{"type":"stdout"},"tests":[)";
    for (std::size_t t = 0; t < own; ++t) {
      body += t == 0 ? "" : ",";
      body += R"({"input":"1","output":"2"})";
    }
    body += R"(],"languages":{"java":{"taskClass":"T)" + std::to_string(i) + R"("}}})";
  }
  return body + "]}";
}

TEST(CompanionHandlerTest, ARequestOverABoundIsRefusedWholeBeforeAnySave) {
  // The test bound holds for the sum over the request: 3 problems with 667 tests each make 2001
  // and are refused, as is one problem holding all 2001.
  const struct Case {
    std::size_t problems;
    std::size_t tests;
    std::string refusal;  // empty: within the bounds, so the save is tried
  } cases[] = {
      {kMaxRequestProblems, kMaxRequestTests, ""},
      {2, kMaxRequestTests, ""},
      {kMaxRequestProblems + 1, 0,
       "The request holds 101 problems; at most 100 are allowed in one request"},
      {3, kMaxRequestTests + 1,
       "The request holds 2001 tests; at most 2000 are allowed in one request"},
      {1, kMaxRequestTests + 1,
       "The request holds 2001 tests; at most 2000 are allowed in one request"},
  };
  for (const Case& c : cases) {
    const HttpRequest request{"POST", "/", 1, {}, contestBody(c.problems, c.tests)};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // No workspace is there: a save that is tried fails, and says so.
    const HttpResponse response = handleCompanionRequest("/nonexistent/workspace", request);
    // Both captures end before the checks, so the message of a failed check is not swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.refusal.empty()) {
      EXPECT_EQ(response.status, 500) << c.problems;
      EXPECT_NE(out + err, "") << c.problems;
    } else {
      // Status 400, the refusal alone on standard output and an empty standard error together show
      // that no save was tried.
      EXPECT_EQ(response.status, 400) << c.refusal;
      EXPECT_EQ(response.body, c.refusal);
      EXPECT_EQ(out, c.refusal + "\n");
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace velmo::server
