#include "velmo/config/problem_identifier.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo::config {
namespace {

struct Case {
  std::string text;
  bool valid;
};

TEST(ProblemIdentifierTest, PageIdentifierNamesOneFolderThatSurvivesTheConfigurationFiles) {
  const Case cases[] = {
      {"A", true},        {"a b", true},        {"a.b", true},       {"Задача", true},
      {"...", true},      {"gcjA. Sum", true},  {"", false},         {".", false},
      {"..", false},      {"a/b", false},       {"a\\b", false},     {"a\tb", false},
      {"a\x7f", false},   {"timus1000\n", false}, {" a", false},     {"a ", false},
      {"a\u00a0", false}, {"\u3000a", false},   {"a%b", false},      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidPageProblemId(c.text), c.valid) << c.text;
}

TEST(ProblemIdentifierTest, PageFileNameIsAPlainNameInTheProblemFolder) {
  const Case cases[] = {
      {"input.txt", true}, {"Input.TXT", true},  {"a b.txt", true},  {"вход.txt", true},
      {"in", true},        {"", false},          {".", false},       {"..", false},
      {"../in", false},    {"a..b", false},      {"/etc/passwd", false}, {"a\\b", false},
      {"a,b", false},      {" input.txt", false}, {"input.txt\n", false}, {"a\tb", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidPageFileName(c.text), c.valid) << c.text;
}

TEST(ProblemIdentifierTest, RequestNamesFollowThePageRules) {
  for (const char* text : {"TaskA", "a b", "../x", "a/b", "a\\b", "a,b", "a%b", " a", "", "..", "in.txt"}) {
    EXPECT_EQ(isValidRequestProblemId(text), isValidPageProblemId(text)) << text;
    EXPECT_EQ(isValidRequestFileName(text), isValidPageFileName(text)) << text;
  }
}

}  // namespace
}  // namespace velmo::config
