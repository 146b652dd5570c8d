// The CHelper extension's listener: every connection is read to its end in a
// task of its own, and the requests are handled strictly one at a time, in the
// order in which their reading ended, so a peer that never finishes holds up
// nobody. What waits to be handled is bounded.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "velmo/server/loopback_listener.h"

namespace velmo::server {

/// The most a request may hold; CHelper sends one problem page.
inline constexpr std::size_t kMaxCHelperRequestBytes = 16 * 1024 * 1024;
/// The most requests, and bytes of them, that wait to be handled.
inline constexpr std::size_t kMaxQueuedCHelperRequests = 8;
inline constexpr std::size_t kMaxQueuedCHelperBytes = 64 * 1024 * 1024;

class CHelperListener {
 public:
  /// Starts serving on the listening socket. A request larger than
  /// kMaxCHelperRequestBytes, or one that is not complete within 30 seconds or
  /// idle for 10, prints "Invalid request: " and the reason; one that finds
  /// the queue full prints "Request refused: too many requests are waiting";
  /// a connection that sends nothing for 3 seconds, or that fails, is dropped
  /// without a word. A stop request from `stop` ends the wait of a save for
  /// the workspace lock.
  CHelperListener(std::filesystem::path root, util::FileDescriptor socket,
                  std::stop_token stop = {});
  CHelperListener(const CHelperListener&) = delete;
  CHelperListener& operator=(const CHelperListener&) = delete;
  ~CHelperListener();

  /// Stops accepting, drops the connections still being read and the requests
  /// that wait (printing "<n> CHelper requests were not handled: the server
  /// stopped"), lets the request being handled end and returns. A second call
  /// does nothing.
  void stop();

 private:
  void readRequest(Connection& connection);
  void handleRequests();

  std::filesystem::path root_;
  std::stop_token stopToken_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::string> requests_;
  std::size_t queuedBytes_ = 0;
  bool stopping_ = false;
  LoopbackListener listener_;
  std::thread worker_;
};

}  // namespace velmo::server
