// A TCP listener on 127.0.0.1 that accepts in a task of its own and serves
// every connection in a task of its own. When it has as many connections as
// it may, a new one takes the place of the one whose peer has been silent the
// longest, so idle or dripping clients never keep a prompt one waiting.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "velmo/server/connection.h"
#include "velmo/util/file_descriptor.h"

namespace velmo::server {

/// Opens a TCP socket listening on 127.0.0.1 and the port. A failure throws
/// util::IoError "<name> on 127.0.0.1:<port>: <operation>: <the system's text>".
util::FileDescriptor openLoopbackListener(std::uint16_t port, std::string_view name);

class LoopbackListener {
 public:
  using Handler = std::function<void(Connection&)>;

  struct Options {
    std::size_t maxConnections = 64;
    std::chrono::milliseconds idleTimeout{10000};
  };

  /// Starts accepting on the listening socket; each connection is handed to
  /// the handler in a task of its own. An exception that escapes the handler
  /// is reported on standard error ("velmo: <text>") and ends that connection
  /// only. With maxConnections open, a new connection interrupts the one not
  /// busy (Connection::setBusy) that was heard from least recently; while all
  /// are busy, new ones wait in the socket's queue.
  LoopbackListener(util::FileDescriptor socket, Handler handler, Options options);
  LoopbackListener(util::FileDescriptor socket, Handler handler)
      : LoopbackListener(std::move(socket), std::move(handler), Options{}) {}
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  /// Stops.
  ~LoopbackListener();

  /// Stops accepting, closes the listening socket, interrupts the open
  /// connections (their reads fail) and waits until every handler has
  /// returned. A second call does nothing.
  void stop();

 private:
  void acceptLoop();
  bool makeRoom();
  void serve(const std::shared_ptr<Connection>& connection);

  util::FileDescriptor socket_;
  util::FileDescriptor wakeRead_;
  util::FileDescriptor wakeWrite_;
  Handler handler_;
  Options options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Connection*, std::shared_ptr<Connection>> open_;
  bool stopping_ = false;
  std::thread acceptor_;
};

}  // namespace velmo::server
