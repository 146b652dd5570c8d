#include "velmo/server/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "velmo/util/console.h"
#include "velmo/util/io_error.h"

namespace velmo::server {

util::FileDescriptor openLoopbackListener(std::uint16_t port, std::string_view name) {
  const std::string subject = std::string(name) + " on 127.0.0.1:" + std::to_string(port);
  util::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) util::throwIoError(subject, "socket", errno);
  // A restarted server may take its port while old connections linger.
  const int on = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    util::throwIoError(subject, "bind", errno);
  if (::listen(socket.get(), SOMAXCONN) != 0) util::throwIoError(subject, "listen", errno);
  return socket;
}

LoopbackListener::LoopbackListener(util::FileDescriptor socket, Handler handler, Options options)
    : socket_(std::move(socket)), handler_(std::move(handler)), options_(options) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) util::throwIoError("listener", "pipe", errno);
  wakeRead_ = util::FileDescriptor(pipe[0]);
  wakeWrite_ = util::FileDescriptor(pipe[1]);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackListener::~LoopbackListener() { stop(); }

void LoopbackListener::stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  changed_.notify_all();
  const char wake = 0;
  while (::write(wakeWrite_.get(), &wake, 1) < 0 && errno == EINTR) {
  }
  acceptor_.join();
  socket_.reset();
  std::unique_lock<std::mutex> lock(mutex_);
  for (const auto& [key, connection] : open_) connection->interrupt();
  changed_.wait(lock, [this] { return open_.empty(); });
}

// Under the lock: true when a connection may be added, after interrupting
// the quietest one that is not busy if there are too many.
bool LoopbackListener::makeRoom() {
  std::size_t live = 0;
  Connection* quietest = nullptr;
  for (const auto& [key, connection] : open_) {
    if (connection->interrupted()) continue;  // on its way out
    ++live;
    if (!connection->busy() &&
        (quietest == nullptr || connection->lastHeard() < quietest->lastHeard()))
      quietest = connection.get();
  }
  if (live < options_.maxConnections) return true;
  if (quietest == nullptr) return false;
  quietest->interrupt();
  return true;
}

void LoopbackListener::acceptLoop() {
  for (;;) {
    pollfd waits[2] = {{socket_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      util::putFailureLn("listener: poll: " + std::string(std::strerror(errno)));
      return;
    }
    if (waits[1].revents != 0) return;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || makeRoom(); });
      if (stopping_) return;
    }
    const int fd = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;  // the peer gave up already, or a transient shortage
    try {
      auto connection =
          std::make_shared<Connection>(util::FileDescriptor(fd), options_.idleTimeout);
      std::lock_guard<std::mutex> guard(mutex_);
      open_.emplace(connection.get(), connection);
      try {
        std::thread([this, connection] { serve(connection); }).detach();
      } catch (const std::exception&) {
        open_.erase(connection.get());
      }
    } catch (const std::exception&) {
      // No memory for one more connection: it is closed, the others go on.
    }
  }
}

void LoopbackListener::serve(const std::shared_ptr<Connection>& connection) {
  try {
    handler_(*connection);
  } catch (const std::exception& failure) {
    util::putFailureLn(failure.what());
  } catch (...) {
    util::putFailureLn("unknown failure");
  }
  // The socket is closed under the lock, so that stop() and makeRoom() never
  // shut down a number the system has handed out again; once the lock is
  // released the listener may be gone, so nothing of it is touched after that.
  std::lock_guard<std::mutex> guard(mutex_);
  connection->close();
  open_.erase(connection.get());
  changed_.notify_all();
}

}  // namespace velmo::server
