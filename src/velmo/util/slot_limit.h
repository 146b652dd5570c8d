// A bound on how many tasks do one thing at once: a task takes a slot before
// it starts and gives it back when it ends; a stop request ends its wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

namespace velmo::util {

class SlotLimit {
 public:
  /// A limit of `slots` at once (at least one).
  explicit SlotLimit(std::size_t slots) : free_(slots == 0 ? 1 : slots) {}
  SlotLimit(const SlotLimit&) = delete;
  SlotLimit& operator=(const SlotLimit&) = delete;

  /// A slot held until the object goes, or nothing when a stop was requested
  /// before one was free.
  class Slot {
   public:
    Slot(SlotLimit& limit, std::stop_token stop);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    bool taken() const { return limit_ != nullptr; }

   private:
    SlotLimit* limit_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable_any freed_;
  std::size_t free_;
};

}  // namespace velmo::util
