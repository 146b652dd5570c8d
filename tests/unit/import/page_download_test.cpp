// The downloader's refusals that need no server, and its deadline against a
// server on loopback that never finishes; the other exchanges are tested end
// to end against a fake judge (tests/e2e/test_download.py).
#include "velmo/import/page_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// A judge on 127.0.0.1 that answers every request with a status line and a
// long announced body, then sends that body one byte every 100 ms: never
// idle long enough for the no-byte guard, never done.
class TricklingServer {
 public:
  TricklingServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptAll(); });
  }

  ~TricklingServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void acceptAll() {
    for (;;) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      connections_.emplace_back([this, connection] { trickle(connection); });
    }
  }

  void trickle(int connection) const {
    char request[4096];
    if (::recv(connection, request, sizeof request, 0) > 0) {
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
      bool open = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL) > 0;
      while (open && !stopping_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        open = ::send(connection, "x", 1, MSG_NOSIGNAL) == 1;
      }
    }
    ::close(connection);
  }

  int listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

TEST_F(PageDownloadTest, TricklingServerIsGivenUpAtTheDeadlineOfEachDownload) {
  TricklingServer server;
  DownloadSettings settings;
  settings.deadline = std::chrono::seconds(2);
  // Two downloads at once, as a contest's pages go: each ends at its own
  // deadline, with its own URL.
  std::vector<std::string> urls{server.url("/contest/1/problem/A"),
                                server.url("/contest/1/problem/B")};
  std::vector<std::optional<Result<std::string>>> pages(urls.size());
  std::vector<std::thread> downloads;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    downloads.emplace_back([&, i] { pages[i] = downloadPage(urls[i], settings); });
  }
  for (std::thread& download : downloads) download.join();
  for (std::size_t i = 0; i < urls.size(); ++i) {
    ASSERT_TRUE(pages[i] && !*pages[i]) << urls[i];
    EXPECT_EQ(pages[i]->error(), "Download of " + urls[i] + " took longer than 2 seconds");
  }
}

}  // namespace
}  // namespace velmo::import
