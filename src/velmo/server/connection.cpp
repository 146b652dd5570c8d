/*
 * Wraps a socket in bounded reads, complete writes and a gentle close. read waits in poll and then
 * takes bytes without blocking, testing the interrupted flag around the wait; that flag is atomic
 * because another task may set it, while the deadline is a plain field for the reading task.
 * finish reuses read under a short deadline of its own.
 */
#include "velmo/server/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

namespace velmo::server {
namespace {

constexpr std::chrono::milliseconds kFinishTime{1000};
constexpr std::size_t kFinishDrainBytes = 16 * 1024 * 1024;

void setTimeout(int fd, int option, std::chrono::milliseconds timeout) {
  // 1500 ms becomes 1 s and 500000 us, which keeps tv_usec below a million.
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

std::chrono::steady_clock::rep nowTicks() {
  return std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

Connection::Connection(util::FileDescriptor socket, std::chrono::milliseconds idleTimeout)
    : socket_(std::move(socket)), idleTimeout_(idleTimeout), lastHeard_(nowTicks()) {
  setTimeout(socket_.get(), SO_SNDTIMEO, idleTimeout);
}

Connection::ReadStatus Connection::read(std::string& buffer, std::size_t maxBytes) {
  for (;;) {
    if (interrupted()) return ReadStatus::Failed;
    // The wait ends at the idle time-out or the deadline, whichever is first.
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline_) return ReadStatus::TimedOut;
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once and the loop spin until
    // the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now);
    const auto wait = std::min<std::chrono::milliseconds>(idleTimeout_, left);
    pollfd waiting{socket_.get(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ReadStatus::Failed;
    if (ready == 0) {
      if (wait == idleTimeout_) return ReadStatus::TimedOut;
      continue;  // the deadline: the next round reports it
    }
    if (interrupted()) return ReadStatus::Failed;
    const std::size_t size = buffer.size();
    // Grown for the largest read, then cut to what came: 100 bytes held and 10 received leave 110,
    // and a failure leaves the 100.
    buffer.resize(size + maxBytes);
    const ssize_t got = ::recv(socket_.get(), buffer.data() + size, maxBytes, MSG_DONTWAIT);
    if (got >= 0) {
      buffer.resize(size + static_cast<std::size_t>(got));
      if (got == 0) return interrupted() ? ReadStatus::Failed : ReadStatus::End;
      lastHeard_.store(nowTicks());
      return ReadStatus::Data;
    }
    // Saved first, since the resize may change errno.
    const int error = errno;
    buffer.resize(size);
    if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) continue;
    return ReadStatus::Failed;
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
  // Replaces the request's deadline, which has already passed when a late request is being
  // refused.
  setDeadline(std::chrono::steady_clock::now() + kFinishTime);
  std::string dropped;
  std::size_t total = 0;
  while (total < kFinishDrainBytes && read(dropped, 64 * 1024) == ReadStatus::Data) {
    total += dropped.size();
    dropped.clear();
  }
}

void Connection::interrupt() {
  // Set before the shutdown, so that a read woken by it reports Failed and not End.
  interrupted_.store(true);
  ::shutdown(socket_.get(), SHUT_RDWR);
}

}  // namespace velmo::server
