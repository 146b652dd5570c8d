#include "velmo/server/connection.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

namespace velmo::server {
namespace {

constexpr std::chrono::milliseconds kFinishTime{1000};
constexpr std::size_t kFinishDrainBytes = 16 * 1024 * 1024;

void setTimeout(int fd, int option, std::chrono::milliseconds timeout) {
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

}  // namespace

Connection::Connection(util::FileDescriptor socket, std::chrono::milliseconds idleTimeout)
    : socket_(std::move(socket)) {
  setTimeout(socket_.get(), SO_RCVTIMEO, idleTimeout);
  setTimeout(socket_.get(), SO_SNDTIMEO, idleTimeout);
}

Connection::ReadStatus Connection::read(std::string& buffer, std::size_t maxBytes) {
  if (std::chrono::steady_clock::now() >= deadline_) return ReadStatus::TimedOut;
  const std::size_t size = buffer.size();
  buffer.resize(size + maxBytes);
  for (;;) {
    const ssize_t got = ::recv(socket_.get(), buffer.data() + size, maxBytes, 0);
    if (got >= 0) {
      buffer.resize(size + static_cast<std::size_t>(got));
      return got == 0 ? ReadStatus::End : ReadStatus::Data;
    }
    if (errno == EINTR) continue;
    buffer.resize(size);
    return errno == EAGAIN || errno == EWOULDBLOCK ? ReadStatus::TimedOut : ReadStatus::Failed;
  }
}

bool Connection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void Connection::finish() {
  ::shutdown(socket_.get(), SHUT_WR);
  setDeadline(std::chrono::steady_clock::now() + kFinishTime);
  setTimeout(socket_.get(), SO_RCVTIMEO, kFinishTime);
  std::string dropped;
  std::size_t total = 0;
  while (total < kFinishDrainBytes && read(dropped, 64 * 1024) == ReadStatus::Data) {
    total += dropped.size();
    dropped.clear();
  }
}

}  // namespace velmo::server
