/*
 * Checks a concurrent map that works through its items in groups: a whole group at once, the next
 * one after it has ended, and results in item order. The actions log their starts and ends in a
 * shared journal and meet at a gate, so running at once is observed and not guessed from timing.
 * When an action throws, the rest of its group is told to stop and is waited for, later groups do
 * not start, and the earliest exception reaches the caller. The waits are bounded, so a wrong
 * schedule fails the test instead of hanging it.
 */
#include "velmo/util/concurrent_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace velmo::util {
namespace {

using namespace std::chrono_literals;

/// Text and number; spelled out because GCC 12 warns falsely on
/// "literal" + std::to_string(n).
std::string label(std::string prefix, std::size_t number) {
  prefix += std::to_string(number);
  return prefix;
}

/// Records the order in which actions start and end, and how many run at once.
class Journal {
 public:
  // The event and the count change under one lock, so the log and the peak agree. The peak can
  // rise only at a start, so it is updated here alone.
  void start(int item) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(label("start ", item));
    maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
  }
  void end(int item) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(label("end ", item));
    --inFlight_;
  }
  // Returns a copy, so the caller can go through it without holding the lock.
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }
  int maxInFlight() {
    std::lock_guard<std::mutex> guard(mutex_);
    return maxInFlight_;
  }
  bool started(int item) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::find(events_.begin(), events_.end(), label("start ", item)) != events_.end();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
};

/// Lets every action of a group start before any of them ends, so the group
/// really runs at once; a sequential implementation would wait here forever,
/// so the wait is bounded.
class Gate {
 public:
  explicit Gate(int parties) : waiting_(parties) {}
  // The last arrival brings the count to 0 and wakes the others; its own wait returns at once
  // because the condition already holds. False means 5 seconds passed with someone still lacking.
  // The count is never set back, so a gate serves one group.
  bool arriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ <= 0) cv_.notify_all();
    return cv_.wait_for(lock, 5s, [&] { return waiting_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int waiting_;
};

TEST(ConcurrentGroups, EmptyListRunsNothing) {
  std::atomic<int> calls = 0;
  auto results = mapConcurrentlyInGroups(
      3, [&](int) { return ++calls; }, std::vector<int>{});
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(calls, 0);
}

TEST(ConcurrentGroups, GroupsRunOneAfterAnotherAndResultsKeepItemOrder) {
  struct Case {
    std::size_t groupSize;
    int items;
    // The expected split, written out by hand: 7 items in groups of 3 give 3, 3 and 1.
    std::vector<int> groupSizes;
  };
  std::vector<Case> cases = {
      {3, 7, {3, 3, 1}},
      {10, 4, {4}},
      {1, 3, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(label("group size ", c.groupSize));
    std::vector<int> items;
    for (int i = 0; i < c.items; ++i) items.push_back(i);
    std::vector<std::unique_ptr<Gate>> gates;
    std::vector<int> groupOf;
    for (std::size_t g = 0; g < c.groupSizes.size(); ++g) {
      gates.push_back(std::make_unique<Gate>(c.groupSizes[g]));
      // Maps each item to its group: sizes 3, 3, 1 give 0 0 0 1 1 1 2. The action uses it to find
      // the gate it has to meet at.
      groupOf.insert(groupOf.end(), c.groupSizes[g], static_cast<int>(g));
    }
    Journal journal;
    std::atomic<bool> allMet = true;
    auto results = mapConcurrentlyInGroups(
        c.groupSize,
        [&](int item) {
          journal.start(item);
          if (!gates[groupOf[item]]->arriveAndWait()) allMet = false;
          // Later items of a group finish first.
          std::this_thread::sleep_for(std::chrono::milliseconds(5 * (c.items - item)));
          journal.end(item);
          return label("r", item);
        },
        items);

    std::vector<std::string> expected;
    for (int i = 0; i < c.items; ++i) expected.push_back(label("r", i));
    // With 4 items, item 0 sleeps 20 ms and item 3 only 5 ms, so results gathered in order of
    // completion would come out reversed.
    EXPECT_EQ(results, expected);
    EXPECT_TRUE(allMet) << "the actions of a group did not run at once";
    // A lower peak would mean that a group did not run at once, a higher one that two groups
    // overlapped.
    EXPECT_EQ(journal.maxInFlight(), *std::max_element(c.groupSizes.begin(), c.groupSizes.end()));

    // No action of a group starts before every action of the group before it ended.
    std::vector<std::string> events = journal.events();
    std::size_t offset = 0;
    // Each item leaves two events, so a group of 3 owns six entries in a row, and offset / 2 is
    // its first item: the second group starts at event 6 with item 3. The gate puts all starts
    // before the first end, hence the two halves.
    for (int size : c.groupSizes) {
      std::vector<std::string> group(events.begin() + offset, events.begin() + offset + 2 * size);
      for (int k = 0; k < size; ++k) {
        EXPECT_TRUE(
            std::count(group.begin(), group.begin() + size, label("start ", offset / 2 + k)));
        EXPECT_TRUE(std::count(group.begin() + size, group.end(), label("end ", offset / 2 + k)));
      }
      offset += 2 * size;
    }
  }
}

TEST(ConcurrentGroups, AFailureCancelsItsGroupAndNoLaterGroupStarts) {
  Journal journal;
  std::atomic<int> cancelled = 0;
  // Holds back the throw until all three have started. Otherwise item 1 could fail before the
  // others ran, and the count of two cancelled actions would not be certain.
  Gate gate(3);
  // Takes a stop token as second parameter; the actions in the other tests take the item alone,
  // and the map accepts both forms.
  auto action = [&](int item, std::stop_token stop) {
    journal.start(item);
    gate.arriveAndWait();
    if (item == 1) throw std::runtime_error("download of 1 failed");
    // The others run until they are told to stop; without a cancellation
    // the test would hang here.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Gives up after 10 seconds, so a missing cancellation shows as a count below 2.
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    if (stop.stop_requested()) ++cancelled;
    journal.end(item);
    return item;
  };

  try {
    mapConcurrentlyInGroups(3, action, std::vector<int>{0, 1, 2, 3, 4, 5});
    FAIL() << "the failure was not raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "download of 1 failed");
  }
  EXPECT_EQ(cancelled, 2);
  // Both other actions had ended before the call returned.
  std::vector<std::string> events = journal.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "end 0"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "end 2"), 1);
  for (int later = 3; later < 6; ++later) EXPECT_FALSE(journal.started(later));
}

TEST(ConcurrentGroups, TheFirstOfSeveralFailuresIsRaised) {
  auto action = [](int item) -> int {
    if (item == 0) {
      // The delay makes item 1 fail earlier in time although it comes later in the list: the first
      // failure is the one thrown first, not the one with the lowest index.
      std::this_thread::sleep_for(50ms);
      throw std::runtime_error("slow failure");
    }
    if (item == 1) throw std::logic_error("quick failure");
    return item;
  };
  try {
    mapConcurrentlyInGroups(2, action, std::vector<int>{0, 1});
    // Neither exception type derives from the other, so the handler below cannot take the slow
    // failure by mistake.
    FAIL() << "no failure raised";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "quick failure");
  }
}

}  // namespace
}  // namespace velmo::util
