#include "velmo/server/chelper_listener.h"

#include <chrono>
#include <exception>

#include "velmo/server/chelper_handler.h"
#include "velmo/server/chelper_request.h"
#include "velmo/util/console.h"
#include "velmo/util/io_error.h"

namespace velmo::server {
namespace {

constexpr std::chrono::seconds kFirstByteTime{3};
constexpr std::chrono::seconds kRequestTime{30};
constexpr std::size_t kReadSize = 64 * 1024;
// One extension sends one page at a time; the rest are slow or hostile.
constexpr LoopbackListener::Options kListenerOptions{16, std::chrono::seconds(10)};

}  // namespace

CHelperListener::CHelperListener(std::filesystem::path root, util::FileDescriptor socket,
                                 std::stop_token stop)
    : root_(std::move(root)),
      stopToken_(std::move(stop)),
      listener_(
          std::move(socket), [this](Connection& connection) { readRequest(connection); },
          kListenerOptions),
      worker_([this] { handleRequests(); }) {}

CHelperListener::~CHelperListener() { stop(); }

void CHelperListener::stop() {
  listener_.stop();
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return;
    stopping_ = true;
    dropped = requests_.size();
    requests_.clear();
    queuedBytes_ = 0;
  }
  queued_.notify_all();
  worker_.join();
  if (dropped > 0) {
    try {
      util::putTextLn(std::to_string(dropped) +
                      " CHelper requests were not handled: the server stopped");
    } catch (const util::IoError&) {
      // Nobody is left to tell.
    }
  }
}

void CHelperListener::readRequest(Connection& connection) {
  const auto accepted = std::chrono::steady_clock::now();
  connection.setDeadline(accepted + kFirstByteTime);
  std::string bytes;
  for (;;) {
    switch (connection.read(bytes, kReadSize)) {
      case Connection::ReadStatus::Data:
        connection.setDeadline(accepted + kRequestTime);
        if (bytes.size() > kMaxCHelperRequestBytes) {
          util::putTextLn(std::string(kInvalidRequestPrefix) + "larger than " +
                          std::to_string(kMaxCHelperRequestBytes / (1024 * 1024)) + " MiB");
          return;
        }
        continue;
      case Connection::ReadStatus::TimedOut:
        // A connection that never sent a byte made no request.
        if (!bytes.empty())
          util::putTextLn(std::string(kInvalidRequestPrefix) + "the connection timed out");
        return;
      case Connection::ReadStatus::Failed:
        return;
      case Connection::ReadStatus::End:
        break;
    }
    break;
  }
  bool queued = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopping_) return;
    if (requests_.size() < kMaxQueuedCHelperRequests &&
        queuedBytes_ + bytes.size() <= kMaxQueuedCHelperBytes) {
      queuedBytes_ += bytes.size();
      requests_.push_back(std::move(bytes));
      queued = true;
    }
  }
  if (!queued) {
    util::putTextLn("Request refused: too many requests are waiting");
    return;
  }
  queued_.notify_one();
}

void CHelperListener::handleRequests() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
    if (stopping_) return;
    std::string bytes = std::move(requests_.front());
    requests_.pop_front();
    queuedBytes_ -= bytes.size();
    lock.unlock();
    try {
      handleCHelperRequest(root_, bytes, stopToken_);
    } catch (const util::IoError&) {
      // The console failed (saving reports its own failures): nobody to tell.
    } catch (const std::exception& failure) {
      util::putFailureLn(failure.what());
    } catch (...) {
      util::putFailureLn("unknown failure");
    }
    lock.lock();
  }
}

}  // namespace velmo::server
