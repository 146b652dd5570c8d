// The bytes of request bodies that the connections of one listener hold
// together: each body takes its part before it is read and gives it back once
// its request has been answered, so many large requests at once cannot take
// the server's memory.
#pragma once

#include <atomic>
#include <cstddef>

namespace velmo::server {

/// A number of bytes shared by many tasks; safe to use from any of them.
class BodyBudget {
 public:
  explicit BodyBudget(std::size_t bytes) : total_(bytes), left_(bytes) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  /// The bytes it was made with, and those not taken now.
  std::size_t total() const { return total_; }
  std::size_t left() const { return left_.load(); }
  /// Takes the bytes when that many are left; else takes nothing.
  bool take(std::size_t bytes);
  /// Gives back bytes taken before.
  void give(std::size_t bytes) { left_.fetch_add(bytes); }

 private:
  const std::size_t total_;
  std::atomic<std::size_t> left_;
};

/// The part of a budget that one body holds, given back when the object
/// ends. Without a budget it holds anything asked for.
class BodyReservation {
 public:
  BodyReservation() = default;
  explicit BodyReservation(BodyBudget* budget) : budget_(budget) {}
  BodyReservation(BodyReservation&& other) noexcept;
  BodyReservation& operator=(BodyReservation&& other) noexcept;
  ~BodyReservation() { release(); }

  /// Holds `bytes` in all from now on (never less than now); false, with
  /// what it held kept, when the budget has not the difference left.
  bool growTo(std::size_t bytes);
  std::size_t held() const { return held_; }
  /// Gives everything back.
  void release() noexcept;

 private:
  BodyBudget* budget_ = nullptr;
  std::size_t held_ = 0;
};

}  // namespace velmo::server
