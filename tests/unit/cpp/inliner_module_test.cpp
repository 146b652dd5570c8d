#include "velmo/cpp/inliner_module.h"

#include <gtest/gtest.h>

namespace velmo::cpp {
namespace {

// The test binary does not sit next to the module, so this also proves the
// fall-back to the module the build wrote.
TEST(InlinerModuleTest, LoadsTheBuilderOnceAndItsEntryAnswers) {
  InlinerEntry entry = loadRunCppInliner();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, loadRunCppInliner());
  // A negative count is refused before any work: status 1, nothing written.
  EXPECT_EQ(entry("/nonexistent", nullptr, -1, nullptr, 0, 2, nullptr, 0, "/nonexistent/out.cpp",
                  nullptr, nullptr),
            1);
}

}  // namespace
}  // namespace velmo::cpp
