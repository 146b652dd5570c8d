// The CHelper extension's listener: every connection is read to its end in a
// task of its own, and the requests are handled strictly one at a time, in the
// order in which their reading ended, so a peer that never finishes holds up
// nobody.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "velmo/server/loopback_listener.h"

namespace velmo::server {

/// The most a request may hold; CHelper sends one problem page.
inline constexpr std::size_t kMaxCHelperRequestBytes = 16 * 1024 * 1024;

class CHelperListener {
 public:
  /// Starts serving on the listening socket. A request larger than
  /// kMaxCHelperRequestBytes, or one that is not complete within 30 seconds or
  /// idle for 10, prints "Invalid request: " and the reason; a connection that
  /// fails is dropped without a word.
  CHelperListener(std::filesystem::path root, util::FileDescriptor socket);
  CHelperListener(const CHelperListener&) = delete;
  CHelperListener& operator=(const CHelperListener&) = delete;
  ~CHelperListener();

  /// Stops accepting, drops the connections still being read, handles the
  /// requests already read and returns. A second call does nothing.
  void stop();

 private:
  void readRequest(Connection& connection);
  void handleRequests();

  std::filesystem::path root_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::string> requests_;
  bool stopping_ = false;
  LoopbackListener listener_;
  std::thread worker_;
};

}  // namespace velmo::server
