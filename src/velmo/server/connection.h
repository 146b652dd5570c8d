// One accepted TCP connection: reads that give up on an idle or slow peer,
// and writes that never raise SIGPIPE.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "velmo/util/file_descriptor.h"

namespace velmo::server {

class Connection {
 public:
  enum class ReadStatus { Data, End, TimedOut, Failed };

  /// Each read waits at most idleTimeout for bytes (also set as the send
  /// time-out of the socket).
  Connection(util::FileDescriptor socket, std::chrono::milliseconds idleTimeout);

  /// Reads and appends up to maxBytes bytes. TimedOut when no byte came within
  /// the idle time-out or the deadline has passed; End when the peer ended
  /// its side (or the server shut the connection down to stop).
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

 private:
  util::FileDescriptor socket_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace velmo::server
