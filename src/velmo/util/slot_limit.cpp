/*
 * Counts free slots under the mutex; a Slot whose wait was stopped holds none and gives none back.
 */
#include "velmo/util/slot_limit.h"

namespace velmo::util {

SlotLimit::Slot::Slot(SlotLimit& limit, std::stop_token stop) : limit_(&limit) {
  std::unique_lock<std::mutex> lock(limit.mutex_);
  // The predicate decides the result: a free slot is taken even after a stop request.
  if (!limit.freed_.wait(lock, stop, [&] { return limit.free_ > 0; })) {
    limit_ = nullptr;
    return;
  }
  --limit.free_;
}

SlotLimit::Slot::~Slot() {
  if (limit_ == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(limit_->mutex_);
    ++limit_->free_;
  }
  limit_->freed_.notify_one();
}

}  // namespace velmo::util
