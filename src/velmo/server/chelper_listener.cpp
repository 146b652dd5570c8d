#include "velmo/server/chelper_listener.h"

#include <chrono>

#include "velmo/server/chelper_handler.h"
#include "velmo/server/chelper_request.h"
#include "velmo/util/console.h"

namespace velmo::server {
namespace {

constexpr std::chrono::seconds kRequestTime{30};
constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

CHelperListener::CHelperListener(std::filesystem::path root, util::FileDescriptor socket)
    : root_(std::move(root)),
      listener_(std::move(socket), [this](Connection& connection) { readRequest(connection); }),
      worker_([this] { handleRequests(); }) {}

CHelperListener::~CHelperListener() { stop(); }

void CHelperListener::stop() {
  listener_.stop();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  queued_.notify_all();
  worker_.join();
}

void CHelperListener::readRequest(Connection& connection) {
  connection.setDeadline(std::chrono::steady_clock::now() + kRequestTime);
  std::string bytes;
  for (;;) {
    switch (connection.read(bytes, kReadSize)) {
      case Connection::ReadStatus::Data:
        if (bytes.size() > kMaxCHelperRequestBytes) {
          util::putTextLn(std::string(kInvalidRequestPrefix) + "larger than " +
                          std::to_string(kMaxCHelperRequestBytes / (1024 * 1024)) + " MiB");
          return;
        }
        continue;
      case Connection::ReadStatus::TimedOut:
        util::putTextLn(std::string(kInvalidRequestPrefix) + "the connection timed out");
        return;
      case Connection::ReadStatus::Failed:
        return;
      case Connection::ReadStatus::End:
        break;
    }
    break;
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    requests_.push_back(std::move(bytes));
  }
  queued_.notify_one();
}

void CHelperListener::handleRequests() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
    if (requests_.empty()) return;
    std::string bytes = std::move(requests_.front());
    requests_.pop_front();
    lock.unlock();
    try {
      handleCHelperRequest(root_, bytes);
    } catch (const std::exception&) {
      // Only the console can fail here (saving reports its own failures);
      // there is nobody left to tell.
    }
    lock.lock();
  }
}

}  // namespace velmo::server
