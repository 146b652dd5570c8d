#include "velmo/server/chelper_listener.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "velmo/server/chelper_handler.h"
#include "velmo/server/chelper_request.h"
#include "velmo/server/received_problems.h"
#include "velmo/util/console.h"
#include "velmo/util/io_error.h"

namespace velmo::server {

// Shared by the listener and its worker, which may outlive it while it
// parses a page that nobody waits for any more.
struct CHelperListener::Queue {
  std::filesystem::path root;
  std::stop_token stop;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> requests;
  std::size_t bytes = 0;
  bool stopping = false;
  // What the worker does: waiting for a request, parsing one (a stop does not
  // wait for that), or printing or saving what one gave (a stop waits).
  enum class Work { Idle, Parsing, Reporting } work = Work::Idle;
  bool ended = false;
  std::size_t abandoned = 0;  // requests being read when the listener stopped
};

namespace {

using Queue = CHelperListener::Queue;

constexpr std::chrono::seconds kFirstByteTime{3};
constexpr std::chrono::seconds kRequestTime{30};
constexpr std::size_t kReadSize = 64 * 1024;
// One extension sends one page at a time; the rest are slow or hostile.
constexpr LoopbackListener::Options kListenerOptions{16, std::chrono::seconds(10)};

// Prints or saves what the request gave, unless the listener stops meanwhile.
void report(Queue& queue, CHelperOutcome outcome) {
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    if (queue.stopping) return;
    queue.work = Queue::Work::Reporting;
  }
  // However the report ends, a stop waiting for it may go on.
  struct Done {
    Queue& queue;
    ~Done() {
      std::lock_guard<std::mutex> guard(queue.mutex);
      queue.work = Queue::Work::Idle;
      queue.changed.notify_all();
    }
  } done{queue};
  if (auto* line = std::get_if<CHelperReport>(&outcome)) util::putTextLn(line->line);
  if (auto* problem = std::get_if<types::ParsedProblem>(&outcome))
    saveReceivedProblems(queue.root, {std::move(*problem)}, queue.stop);
}

void handleRequests(const std::shared_ptr<Queue>& queue) {
  std::unique_lock<std::mutex> lock(queue->mutex);
  for (;;) {
    queue->changed.wait(lock, [&] { return queue->stopping || !queue->requests.empty(); });
    if (queue->stopping) break;
    std::string bytes = std::move(queue->requests.front());
    queue->requests.pop_front();
    queue->bytes -= bytes.size();
    queue->work = Queue::Work::Parsing;
    lock.unlock();
    try {
      report(*queue, interpretCHelperRequest(bytes));
    } catch (const util::IoError&) {
      // The console failed (saving reports its own failures): nobody to tell.
    } catch (const std::exception& failure) {
      util::putFailureLn(failure.what());
    } catch (...) {
      util::putFailureLn("unknown failure");
    }
    lock.lock();
    queue->work = Queue::Work::Idle;
    queue->changed.notify_all();
  }
  queue->ended = true;
  queue->changed.notify_all();
}

}  // namespace

CHelperListener::CHelperListener(std::filesystem::path root, util::FileDescriptor socket,
                                 std::stop_token stop)
    : queue_(std::make_shared<Queue>()),
      listener_(
          std::move(socket), [this](Connection& connection) { readRequest(connection); },
          kListenerOptions) {
  queue_->root = std::move(root);
  queue_->stop = std::move(stop);
  worker_ = std::thread([queue = queue_] { handleRequests(queue); });
}

CHelperListener::~CHelperListener() { stop(); }

void CHelperListener::stop() {
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> guard(queue_->mutex);
    if (queue_->stopping) return;
    queue_->stopping = true;
    dropped = queue_->requests.size();
    queue_->requests.clear();
    queue_->bytes = 0;
  }
  queue_->changed.notify_all();
  listener_.stop();
  {
    std::unique_lock<std::mutex> lock(queue_->mutex);
    dropped += queue_->abandoned;
    // An idle worker has only to see the stop, and a report in progress is
    // waited for; a page still being parsed is not.
    queue_->changed.wait(lock,
                         [this] { return queue_->ended || queue_->work == Queue::Work::Parsing; });
    if (queue_->ended) {
      worker_.join();
    } else {
      worker_.detach();
      ++dropped;
    }
  }
  if (dropped > 0) {
    try {
      util::putTextLn(std::to_string(dropped) +
                      " CHelper requests were not handled: the server stopped");
    } catch (const util::IoError&) {
      // Nobody is left to tell.
    }
  }
}

bool CHelperListener::countIfStopping() {
  std::lock_guard<std::mutex> guard(queue_->mutex);
  if (queue_->stopping) ++queue_->abandoned;
  return queue_->stopping;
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
        if (connection.interrupted() && !bytes.empty() && !countIfStopping()) {
          util::putTextLn(std::string(kInvalidRequestPrefix) +
                          "closed to make room for other connections");
        }
        return;
      case Connection::ReadStatus::End:
        break;
    }
    break;
  }
  bool queued = false;
  {
    std::lock_guard<std::mutex> guard(queue_->mutex);
    if (queue_->stopping) return;
    if (queue_->requests.size() < kMaxQueuedCHelperRequests &&
        queue_->bytes + bytes.size() <= kMaxQueuedCHelperBytes) {
      queue_->bytes += bytes.size();
      queue_->requests.push_back(std::move(bytes));
      queued = true;
    }
  }
  if (!queued) {
    util::putTextLn("Request refused: too many requests are waiting");
    return;
  }
  queue_->changed.notify_all();
}

}  // namespace velmo::server
