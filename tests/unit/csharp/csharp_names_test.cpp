#include "velmo/csharp/csharp_names.h"

#include <gtest/gtest.h>

namespace velmo::csharp {
namespace {

TEST(CSharpIdentifierTest, OnlyReservedWordsAreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"in", "@in"},
      {"out", "@out"},
      {"string", "@string"},
      {"object", "@object"},
      {"base", "@base"},
      {"await", "@await"},
      {"__arglist", "@__arglist"},
      {"abstract", "@abstract"},
      {"while", "@while"},
      {"a", "a"},
      {"value", "value"},
      {"var", "var"},
      {"String", "String"},
      {"In", "In"},
      {"result", "result"},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(csharpIdentifier(name), expected) << name;
}

TEST(FreshNameTest, AppendsUnderscoresUntilFree) {
  EXPECT_EQ(freshName("a", {}), "a");
  EXPECT_EQ(freshName("a", {"b"}), "a");
  EXPECT_EQ(freshName("a", {"a"}), "a_");
  EXPECT_EQ(freshName("a", {"a", "a_", "a__"}), "a___");
}

}  // namespace
}  // namespace velmo::csharp
