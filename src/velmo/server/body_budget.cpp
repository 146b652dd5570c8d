/*
 * Lends bytes from one shared atomic counter to reservations that can move between owners. A
 * reservation takes only the increase when it grows and returns its whole amount on release.
 */
#include "velmo/server/body_budget.h"

#include <utility>

namespace velmo::server {

bool BodyBudget::take(std::size_t bytes) {
  std::size_t left = left_.load();
  do {
    // A failed exchange reloads left, so this check runs again on the current value and the
    // subtraction cannot wrap.
    if (left < bytes) return false;
  } while (!left_.compare_exchange_weak(left, left - bytes));
  return true;
}

BodyReservation::BodyReservation(BodyReservation&& other) noexcept
    : budget_(other.budget_), held_(std::exchange(other.held_, 0)) {}

BodyReservation& BodyReservation::operator=(BodyReservation&& other) noexcept {
  if (this != &other) {
    // Must come before budget_ is overwritten, or the bytes held so far would never return to the
    // old budget.
    release();
    budget_ = other.budget_;
    held_ = std::exchange(other.held_, 0);
  }
  return *this;
}

bool BodyReservation::growTo(std::size_t bytes) {
  if (bytes <= held_) return true;
  // Holding 100 and growing to 250 takes 150.
  if (budget_ != nullptr && !budget_->take(bytes - held_)) return false;
  held_ = bytes;
  return true;
}

void BodyReservation::release() noexcept {
  if (budget_ != nullptr && held_ > 0) budget_->give(held_);
  held_ = 0;
}

}  // namespace velmo::server
