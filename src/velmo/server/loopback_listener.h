// A TCP listener on 127.0.0.1 that accepts in a task of its own and serves
// every connection in a task of its own, up to a number at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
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
    std::size_t maxConnections = 32;
    std::chrono::milliseconds idleTimeout{10000};
  };

  /// Starts accepting on the listening socket; each connection is handed to
  /// the handler in a task of its own. An exception that escapes the handler
  /// is reported on standard error ("velmo: <text>") and ends that connection
  /// only. Connections beyond maxConnections wait in the socket's queue.
  LoopbackListener(util::FileDescriptor socket, Handler handler, Options options);
  LoopbackListener(util::FileDescriptor socket, Handler handler)
      : LoopbackListener(std::move(socket), std::move(handler), Options{}) {}
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  /// Stops.
  ~LoopbackListener();

  /// Stops accepting, closes the listening socket, shuts the open connections
  /// down (their handlers see the end of the stream) and waits until every
  /// handler has returned. A second call does nothing.
  void stop();

 private:
  void acceptLoop();
  void serve(int fd);

  util::FileDescriptor socket_;
  util::FileDescriptor wakeRead_;
  util::FileDescriptor wakeWrite_;
  Handler handler_;
  Options options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> open_;
  bool stopping_ = false;
  std::thread acceptor_;
};

}  // namespace velmo::server
