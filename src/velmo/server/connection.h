// One accepted TCP connection: reads that give up on an idle or slow peer,
// writes that never raise SIGPIPE, and what its listener needs to choose the
// connection to close when it has too many.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/util/file_descriptor.h"

namespace velmo::server {

class Connection {
 public:
  enum class ReadStatus { Data, End, TimedOut, Failed };

  /// Each read waits at most idleTimeout for bytes (also the send time-out of
  /// the socket).
  Connection(util::FileDescriptor socket, std::chrono::milliseconds idleTimeout);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Reads and appends up to maxBytes bytes. TimedOut when no byte came within
  /// the idle time-out or the deadline has passed; End when the peer ended
  /// its side; Failed on an error or once the connection is interrupted.
  ReadStatus read(std::string& buffer, std::size_t maxBytes);

  /// Reads must end by this time point (none until it is set).
  void setDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  /// Writes every byte; false when the peer is gone or stopped reading.
  bool write(std::string_view bytes);

  /// Ends the sending side, then reads and drops what the peer still sends
  /// for a moment, so that a reply sent before the whole request was read
  /// reaches a peer that is still sending instead of being reset.
  void finish();

  /// Closes the socket now.
  void close() { socket_.reset(); }

  /// Makes the current and every later read fail at once: the listener stops,
  /// or needs the room. Safe from another task while the socket is open.
  void interrupt();
  bool interrupted() const { return interrupted_.load(); }

  /// Whether a request is being handled (no more reading meanwhile): such a
  /// connection is never closed to make room.
  void setBusy(bool busy) { busy_.store(busy); }
  bool busy() const { return busy_.load(); }

  /// When the peer last sent bytes (or connected).
  std::chrono::steady_clock::time_point lastHeard() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(lastHeard_.load()));
  }

 private:
  util::FileDescriptor socket_;
  std::chrono::milliseconds idleTimeout_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::atomic<bool> interrupted_ = false;
  std::atomic<bool> busy_ = false;
  std::atomic<std::chrono::steady_clock::rep> lastHeard_;
};

}  // namespace velmo::server
