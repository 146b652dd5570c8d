// What a piece of code prints on standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velmo::test_support {

/// Runs the action with standard output (the descriptor, so writes below
/// stdio are caught too) sent to a file and gives what it printed. An
/// exception from the action ends the capture and passes through.
template <typename Action>
std::string capturedStdout(Action&& action) {
  ::testing::internal::CaptureStdout();
  try {
    std::forward<Action>(action)();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace velmo::test_support
