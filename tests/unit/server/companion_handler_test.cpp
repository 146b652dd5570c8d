#include "velmo/server/companion_handler.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

namespace velmo::server {
namespace {

TEST(CompanionHandlerTest, ABodyDecodedWhileTheServerStopsIsNotSaved) {
  std::stop_source stop;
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

}  // namespace
}  // namespace velmo::server
