/*
 * Checks reading and writing of one value, made of a name, a colon, one v for each dimension and a
 * type word, and of the type word alone. Reading is strict about the part after the colon but
 * takes the name as it stands, even empty or with spaces around it. The written form can differ
 * from the text read, since string comes back as String.
 */
#include "velmo/types/topcoder_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo::types {
namespace {

using T = TopcoderType;

struct ValueCase {
  std::string text;
  bool present;
  std::string name;
  TopcoderType type;
  std::int64_t dimension;
  std::string writtenBack;
};

TEST(TopcoderValueTextTest, Reading) {
  const std::vector<ValueCase> cases = {
      {"a:vvint", true, "a", T::TCInt, 2, "a:vvint"},
      {"x:String", true, "x", T::TCString, 0, "x:String"},
      {"x:string", true, "x", T::TCString, 0, "x:String"},
      {"a:vstring", true, "a", T::TCString, 1, "a:vString"},
      {"count:long", true, "count", T::TCLong, 0, "count:long"},
      {"a:vvvvvvvvvvvvdouble", true, "a", T::TCDouble, 12, "a:vvvvvvvvvvvvdouble"},
      {":int", true, "", T::TCInt, 0, ":int"},
      {" a :int", true, " a ", T::TCInt, 0, " a :int"},
  };
  for (const ValueCase& c : cases) {
    const std::optional<TopcoderValue> value = parseTopcoderValue(c.text);
    // Stops the whole test on failure, because the lines below dereference the value.
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(value->tcValueName, c.name) << c.text;
    EXPECT_EQ(value->tcValueType, c.type) << c.text;
    EXPECT_EQ(value->tcValueDimension, c.dimension) << c.text;
    EXPECT_EQ(Option<TopcoderValue>::toString(*value), c.writtenBack) << c.text;
  }
  // After the leading v of a:vector the rest, ector, is no type word, so the text is refused. A
  // second colon is refused wherever it stands.
  for (std::string_view absent :
       {"a:", "a:v", "a:vvv", "a", "", ":", "a:int:b", "a::int", "::int", "a:Int", "a:INT",
        "a:Vint", "a:intv", "a:vector", "a: int", "a:int "}) {
    EXPECT_EQ(parseTopcoderValue(absent), std::nullopt) << absent;
    EXPECT_EQ(Option<TopcoderValue>::fromString(absent), std::nullopt) << absent;
  }
}

TEST(TopcoderValueTextTest, Writing) {
  EXPECT_EQ(Option<TopcoderValue>::toString({"s", T::TCString, 3}), "s:vvvString");
  EXPECT_EQ(Option<TopcoderValue>::toString({"n", T::TCInt, 0}), "n:int");
  // A negative dimension writes no v, just as 0 does, so -2 does not survive a round trip.
  EXPECT_EQ(Option<TopcoderValue>::toString({"n", T::TCInt, -2}), "n:int");
  // A colon in the name gives a text that does not read back.
  const std::string colon = Option<TopcoderValue>::toString({"a:b", T::TCLong, 1});
  EXPECT_EQ(colon, "a:b:vlong");
  EXPECT_EQ(parseTopcoderValue(colon), std::nullopt);
}

// Two spellings read as TCString, but one is written. Other changes of case, such as STRING or
// Int, are refused.
TEST(TopcoderTypeTextTest, WordsAreExact) {
  EXPECT_EQ(Option<TopcoderType>::fromString("int"), T::TCInt);
  EXPECT_EQ(Option<TopcoderType>::fromString("long"), T::TCLong);
  EXPECT_EQ(Option<TopcoderType>::fromString("double"), T::TCDouble);
  EXPECT_EQ(Option<TopcoderType>::fromString("String"), T::TCString);
  EXPECT_EQ(Option<TopcoderType>::fromString("string"), T::TCString);
  for (std::string_view absent : {"", " int", "Int", "STRING", "integer"})
    EXPECT_EQ(Option<TopcoderType>::fromString(absent), std::nullopt) << absent;
  EXPECT_EQ(Option<TopcoderType>::toString(T::TCString), "String");
  EXPECT_EQ(Option<TopcoderType>::toString(T::TCDouble), "double");
}

}  // namespace
}  // namespace velmo::types
