// The CHelper listener's stop, with no request ever sent: nothing was left
// unhandled, so nothing may be reported, however soon the stop comes after
// the start (the worker may not have run yet).
#include "velmo/server/chelper_listener.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stdout_capture.h"
#include "support/temp_dir.h"

namespace velmo::server {
namespace {

TEST(CHelperListenerTest, AStopWithNothingSentReportsNothing) {
  test_support::TempDir root;
  // Each round races the stop against the worker's start; one round that
  // catches the worker before it first waits is enough to show the fault.
  for (int round = 0; round < 200; ++round) {
    const std::string printed = test_support::capturedStdout([&] {
      CHelperListener listener(root.path(), openLoopbackListener(0, "CHelper server"));
      listener.stop();
    });
    ASSERT_EQ(printed, "") << "round " << round;
  }
}

}  // namespace
}  // namespace velmo::server
