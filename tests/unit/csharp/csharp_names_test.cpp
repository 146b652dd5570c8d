/*
 * A free name must come back unchanged, and a taken one must grow by underscores until it is free.
 */
#include "velmo/csharp/csharp_names.h"

#include <gtest/gtest.h>

namespace velmo::csharp {
namespace {

TEST(FreshNameTest, AppendsUnderscoresUntilFree) {
  EXPECT_EQ(freshName("a", {}), "a");
  EXPECT_EQ(freshName("a", {"b"}), "a");
  EXPECT_EQ(freshName("a", {"a"}), "a_");
  EXPECT_EQ(freshName("a", {"a", "a_", "a__"}), "a___");
}

}  // namespace
}  // namespace velmo::csharp
