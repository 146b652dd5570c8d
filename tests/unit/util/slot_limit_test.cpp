/*
 * Checks with real threads that a SlotLimit caps how many hold a slot at once, that a stop request
 * ends a wait, and that a destroyed Slot frees its place. Taking happens in the Slot constructor,
 * which may wait; taken() then tells whether it succeeded.
 */
#include "velmo/util/slot_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace velmo::util {
namespace {

TEST(SlotLimitTest, NoMoreTasksThanSlotsHoldOneAtOnce) {
  for (std::size_t slots : {1u, 2u}) {
    SlotLimit limit(slots);
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    std::vector<std::thread> tasks;
    for (int i = 0; i < 8; ++i) {
      tasks.emplace_back([&] {
        for (int round = 0; round < 200; ++round) {
          const SlotLimit::Slot slot(limit, {});
          ASSERT_TRUE(slot.taken());
          const int now = ++inside;
          int seen = most.load();
          // Raises the recorded maximum without a lock. A failed exchange reloads "seen", so the
          // loop ends once this thread's count is stored or another thread has recorded one at
          // least as high.
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          std::this_thread::yield();
          --inside;
        }
      });
    }
    for (std::thread& task : tasks) task.join();
    EXPECT_LE(most.load(), static_cast<int>(slots)) << slots;
    EXPECT_GE(most.load(), 1);
  }
}

TEST(SlotLimitTest, AStopEndsTheWaitAndAFreedSlotIsTakenAgain) {
  SlotLimit limit(1);
  std::optional<SlotLimit::Slot> held;
  held.emplace(limit, std::stop_token{});
  ASSERT_TRUE(held->taken());

  std::stop_source stop;
  bool waiterTook = true;
  std::thread waiter([&] { waiterTook = SlotLimit::Slot(limit, stop.get_token()).taken(); });
  // The stop may come before the waiter starts waiting or during the wait; both must end without a
  // slot.
  stop.request_stop();
  waiter.join();
  EXPECT_FALSE(waiterTook);

  // The slot not taken gave nothing back: with the one held, none is free
  // (a stopped wait still takes a free slot).
  EXPECT_FALSE(SlotLimit::Slot(limit, stop.get_token()).taken());
  bool nextTook = false;
  std::thread next([&] { nextTook = SlotLimit::Slot(limit, {}).taken(); });
  // Whether "next" is already waiting or not, giving the slot back lets it finish; otherwise join
  // would hang.
  held.reset();
  next.join();
  EXPECT_TRUE(nextTook);
}

}  // namespace
}  // namespace velmo::util
