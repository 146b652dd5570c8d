// Runs an action over a list in consecutive groups of a fixed size: the actions
// of one group run concurrently, the next group starts when all of them ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmo::util {

namespace concurrent_groups_detail {

template <typename Action, typename Item>
decltype(auto) invokeAction(Action& action, const Item& item, std::stop_token token) {
  if constexpr (std::is_invocable_v<Action&, const Item&, std::stop_token>) {
    return action(item, token);
  } else {
    return action(item);
  }
}

template <typename Action, typename Item>
using ActionResult = std::decay_t<decltype(invokeAction(
    std::declval<Action&>(), std::declval<const Item&>(), std::declval<std::stop_token>()))>;

}  // namespace concurrent_groups_detail

/// One result per item, in item order, however the actions finish. The action
/// takes an item, or an item and a std::stop_token: when an action of a group
/// throws, stop is requested for the others of its group (an action that
/// checks its token can end early), the group is awaited, the first exception
/// is rethrown and no later group starts. A group size below 1 counts as 1.
template <typename Item, typename Action>
auto mapConcurrentlyInGroups(std::size_t groupSize, Action action, const std::vector<Item>& items)
    -> std::vector<concurrent_groups_detail::ActionResult<Action, Item>> {
  using Result = concurrent_groups_detail::ActionResult<Action, Item>;
  static_assert(!std::is_void_v<Result>, "the action must give a result");
  groupSize = std::max<std::size_t>(groupSize, 1);

  std::vector<std::optional<Result>> slots(items.size());
  for (std::size_t begin = 0; begin < items.size(); begin += groupSize) {
    std::size_t end = std::min(items.size(), begin + groupSize);
    std::stop_source stop;
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto runOne = [&](std::size_t index) {
      try {
        slots[index].emplace(
            concurrent_groups_detail::invokeAction(action, items[index], stop.get_token()));
      } catch (...) {
        std::lock_guard<std::mutex> guard(failureMutex);
        if (!failure) failure = std::current_exception();
        stop.request_stop();
      }
    };

    std::vector<std::thread> tasks;
    tasks.reserve(end - begin);
    try {
      for (std::size_t index = begin; index < end; ++index) tasks.emplace_back(runOne, index);
    } catch (...) {
      // A task that could not start fails the group like a failing action.
      std::lock_guard<std::mutex> guard(failureMutex);
      if (!failure) failure = std::current_exception();
      stop.request_stop();
    }
    for (std::thread& task : tasks) task.join();
    if (failure) std::rethrow_exception(failure);
  }

  std::vector<Result> results;
  results.reserve(items.size());
  for (std::optional<Result>& slot : slots) results.push_back(std::move(*slot));
  return results;
}

}  // namespace velmo::util
