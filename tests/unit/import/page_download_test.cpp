// The downloader's refusals that need no server; the exchanges themselves are
// tested end to end against a fake judge (tests/e2e/test_download.py).
#include "velmo/import/page_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velmo::import {
namespace {

class PageDownloadTest : public ::testing::Test {
 protected:
  // Nothing here may reach a proxy of the machine's environment.
  void SetUp() override { ::setenv("no_proxy", "*", 1); }
};

TEST_F(PageDownloadTest, UrlsTheClientCannotFetchAreRefusedBeforeAnyConnection) {
  for (const char* url :
       {"", "codeforces.com/contest/1", "ftp://codeforces.com/x", "http://codeforces.com:abc/",
        "http:///path", "file:///etc/passwd", "http://a b/", "mailto:someone@example.com"}) {
    const Result<std::string> page = downloadPage(url);
    ASSERT_FALSE(page) << url;
    EXPECT_EQ(page.error(), "URL not supported") << url;
  }
}

TEST_F(PageDownloadTest, RefusedConnectionGivesTheHostName) {
  // A port that was just free: bound, read back and closed again.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ::close(listener);

  const Result<std::string> page =
      downloadPage("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "127.0.0.1");
}

}  // namespace
}  // namespace velmo::import
