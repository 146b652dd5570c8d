// The CHelper extension's listener: every connection is read to its end in a
// task of its own, and the requests are handled strictly one at a time, in the
// order in which their reading ended, so a peer that never finishes holds up
// nobody. What waits to be handled is bounded.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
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
  /// kMaxCHelperRequestBytes, one that is not complete within 30 seconds or
  /// idle for 10, or one closed to make room for newer connections (see
  /// LoopbackListener), prints "Invalid request: " and the reason; one that finds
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
  /// that wait, lets a save in progress end and returns. A page still being
  /// parsed is not waited for: its task ends on its own without saving or
  /// printing anything. The requests not handled (waiting, being read or
  /// being parsed) are counted in one line,
  /// "<n> CHelper requests were not handled: the server stopped". A second
  /// call does nothing.
  void stop();

  struct Queue;

 private:
  void readRequest(Connection& connection);
  bool countIfStopping();

  std::shared_ptr<Queue> queue_;
  LoopbackListener listener_;
  std::thread worker_;
};

}  // namespace velmo::server
