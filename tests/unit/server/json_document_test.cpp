/*
 * Decodes JSON texts with a nesting limit of 64 and checks the values, the member lookup and the
 * errors that come back. For the value tests a decoded tree is turned into one short text, so that
 * kinds, order, repeated keys and counts are compared in a single string. The error tests compare
 * kind, message and position, and show that the failure met first in the text is the one reported.
 * A stop token that is already set must end the decoding as an error too.
 */
#include "velmo/server/json_document.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

namespace velmo::server {
namespace {

using Kind = JsonValue::Kind;

// The value as a short text that shows its kind, its strings and its shape:
// objects list every member, repeated keys included, in text order.
std::string shape(JsonValue value) {
  switch (value.kind()) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "bool";
    case Kind::Number:
      return "num";
    case Kind::String: {
      std::string text = "'";
      text += value.text();
      return text + "'";
    }
    case Kind::Array: {
      std::string text = "[";
      // The listed elements come from the iteration and the number after the bracket from size(),
      // so a disagreement shows in the text: [null,[]] gives [null,[]0,]2.
      for (const JsonValue element : value.elements()) text += shape(element) + ",";
      return text + "]" + std::to_string(value.size());
    }
    case Kind::Object: {
      std::string text = "{";
      value.forEachMember([&](std::string_view key, JsonValue member) {
        text += std::string(key) + ":" + shape(member) + ",";
      });
      return text + "}" + std::to_string(value.size());
    }
  }
  return "?";
}

// A failed decode becomes a text as well, so a case that should succeed shows the decoder's
// message in the mismatch. The result is an own string and does not depend on the document, which
// ends here.
std::string decoded(std::string_view text) {
  auto document = JsonDocument::decode(text, 64);
  if (!document) return "error: " + document.error().message;
  return shape(document->root());
}

std::string nested(int depth, const std::string& inside = "") {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonDocumentTest, ValuesKeepTheirKindsTextsAndOrder) {
  // Numbers appear only as num, so their values are not compared here. 18446744073709551616 is
  // 2^64, one more than an unsigned 64-bit integer holds, and must still be read as a number.
  // Member b stands before a to show that keys are not sorted.
  const std::pair<std::string, std::string> cases[] = {
      {"null", "null"},
      {" true ", "bool"},
      {"false", "bool"},
      {"-1.5e3", "num"},
      {"18446744073709551616", "num"},
      {"7", "num"},
      {R"("a\u00e9\n\"")", "'a\xC3\xA9\n\"'"},
      {R"("")", "''"},
      {"[]", "[]0"},
      {"{}", "{}0"},
      {R"([1,"x",[null,[]],{"k":[true]},""])", "[num,'x',[null,[]0,]2,{k:[bool,]1,}1,'',]5"},
      {R"({"b":{},"a":[{"c":"d"}],"":""})", "{b:{}0,a:[{c:'d',}1,]1,:'',}3"},
      // Repeated keys stay, each counted.
      {R"({"a":1,"b":2,"a":"x"})", "{a:num,b:num,a:'x',}3"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), expected) << text;
}

TEST(JsonDocumentTest, FindGivesTheLastMemberOfAKey) {
  auto document = JsonDocument::decode(R"({"a":[1,2],"b":{"a":"in"},"a":"last","c":null})", 64);
  ASSERT_TRUE(document.ok());
  const JsonValue root = document->root();
  ASSERT_TRUE(root.find("a"));
  EXPECT_EQ(root.find("a")->text(), "last");
  // A member whose value is null is found; only a missing key gives an empty result.
  EXPECT_EQ(root.find("c")->kind(), Kind::Null);
  EXPECT_EQ(root.find("b")->find("a")->text(), "in");
  for (const char* absent : {"", "A", "in", "ab"}) EXPECT_FALSE(root.find(absent)) << absent;

  // Only objects have members, only arrays elements, only strings text.
  auto array = JsonDocument::decode(R"(["a",{"a":1}])", 64);
  ASSERT_TRUE(array.ok());
  EXPECT_FALSE(array->root().find("a"));
  EXPECT_EQ(array->root().text(), "");
  EXPECT_EQ(root.elements().begin(), root.elements().end());
  // This element is the string "a", which has no size or members even though its text equals the
  // key looked up.
  const JsonValue first = *array->root().elements().begin();
  EXPECT_EQ(first.size(), 0u);
  EXPECT_FALSE(first.find("a"));
}

TEST(JsonDocumentTest, NestingIsBoundedAndTheFirstFailureInTextOrderWins) {
  using ErrorKind = JsonDecodeError::Kind;
  const std::string tooDeep = "values nested more than 64 levels deep";
  struct Case {
    std::string text;
    ErrorKind kind;
    std::string message;
  };
  // A value may sit inside 64 arrays and objects, not 65: an empty array at
  // depth 64 is read, anything inside it (a value, a key) is not.
  for (const std::string& text :
       {nested(65), nested(64, "0"), std::string(63, '[') + R"({"k":{}})" + std::string(63, ']')}) {
    EXPECT_TRUE(JsonDocument::decode(text, 64).ok()) << text;
  }
  // The 65th bracket opens an array inside 64 others and is still allowed; the 66th is not. So 70
  // brackets and an x fail on depth before the x is reached, while an x after the first bracket
  // fails on syntax. The key k inside 64 arrays and its own object is the 65th level down.
  const Case cases[] = {
      {nested(65, "0"), ErrorKind::TooDeep, tooDeep},
      {nested(66), ErrorKind::TooDeep, tooDeep},
      {std::string(64, '[') + R"({"k":0})" + std::string(64, ']'), ErrorKind::TooDeep, tooDeep},
      {std::string(100000, '['), ErrorKind::TooDeep, tooDeep},
      // Whichever comes first in the text.
      {std::string(70, '[') + "x", ErrorKind::TooDeep, tooDeep},
      {"[x" + nested(70), ErrorKind::Syntax,
       "parse error at line 1, column 2: syntax error while parsing value - invalid literal; "
       "last read: '[x'"},
      {"", ErrorKind::Syntax,
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"[1] [2]", ErrorKind::Syntax,
       "parse error at line 1, column 5: syntax error while parsing value - unexpected '['; "
       "expected end of input"},
      {R"({"a" 1})", ErrorKind::Syntax,
       "parse error at line 1, column 6: syntax error while parsing object separator - "
       "unexpected number literal; expected ':'"},
      {"\"\xff\"", ErrorKind::Syntax,
       "parse error at line 1, column 2: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"\xff'"},
  };
  for (const Case& c : cases) {
    auto document = JsonDocument::decode(c.text, 64);
    ASSERT_FALSE(document.ok()) << c.text;
    EXPECT_EQ(document.error().kind, c.kind) << c.text;
    EXPECT_EQ(document.error().message, c.message) << c.text;
  }
  // Where the decoder stopped, for the caller's quote of what it read.
  auto syntax = JsonDocument::decode("[1,  x]", 64);
  ASSERT_FALSE(syntax.ok());
  // Positions count from 1: the x of "[1,  x]" is the sixth byte.
  EXPECT_EQ(syntax.error().byte, 6u);
  // 1e999 is well-formed JSON but beyond the range of a double, and this failure carries no
  // position.
  EXPECT_EQ(JsonDocument::decode("[1e999]", 64).error().byte, std::nullopt);
}

TEST(JsonDocumentTest, AStopRequestEndsTheDecoding) {
  // A stop request cannot be withdrawn, so one source serves all three texts. Even the single
  // value 0 must end as Stopped, which means that the token is looked at before a short text is
  // finished.
  std::stop_source stop;
  stop.request_stop();
  for (const char* text : {"0", "[[]]", "{\"a\":1}"}) {
    auto document = JsonDocument::decode(text, 64, stop.get_token());
    ASSERT_FALSE(document.ok()) << text;
    EXPECT_EQ(document.error().kind, JsonDecodeError::Kind::Stopped) << text;
  }
}

}  // namespace
}  // namespace velmo::server
