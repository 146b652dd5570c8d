#include "velmo/cpp/main_cpp_text.h"

#include <gtest/gtest.h>

namespace velmo::cpp {
namespace {

using types::FileInput;
using types::FileOutput;
using types::StdIn;
using types::StdOut;

TEST(MainCppTextTest, PrologueNamesInputThenOutputBeforeTheTemplate) {
  struct Case {
    types::InputSource input;
    types::OutputTarget output;
    std::string templateText;
    std::string expected;
  };
  const Case cases[] = {
      {StdIn{}, StdOut{}, "int x;\n", "#define VELMO_STDIN 1\n#define VELMO_STDOUT 1\nint x;\n\n"},
      {FileInput{"input.txt"}, StdOut{}, "T",
       "const char* VELMO_IN_FILE = \"input.txt\";\n#define VELMO_STDOUT 1\nT\n"},
      {StdIn{}, FileOutput{"output.txt"}, "T",
       "#define VELMO_STDIN 1\nconst char* VELMO_OUT_FILE = \"output.txt\";\nT\n"},
      {FileInput{"in/a.txt"}, FileOutput{"b.txt"}, "",
       "const char* VELMO_IN_FILE = \"in/a.txt\";\nconst char* VELMO_OUT_FILE = \"b.txt\";\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mainCppText(c.input, c.output, c.templateText), c.expected);
  }
}

// A file name comes from judge pages and extensions: it must stay inside its
// string literal and denote exactly the name.
TEST(MainCppTextTest, FileNameIsAnExactStringLiteral) {
  EXPECT_EQ(mainCppText(FileInput{"a\\b\".txt"}, StdOut{}, ""),
            "const char* VELMO_IN_FILE = \"a\\\\b\\\".txt\";\n#define VELMO_STDOUT 1\n\n");
  EXPECT_EQ(mainCppText(StdIn{}, FileOutput{"x\n#include <evil>"}, ""),
            "#define VELMO_STDIN 1\nconst char* VELMO_OUT_FILE = \"x\\012#include <evil>\";\n\n");
  // "??/" is a trigraph for a backslash under -std=c++14.
  EXPECT_EQ(mainCppText(FileInput{"a?"
                                  "?/\"b?"},
                        StdOut{}, ""),
            "const char* VELMO_IN_FILE = \"a\\?\\?/\\\"b\\?\";\n#define VELMO_STDOUT 1\n\n");
  EXPECT_EQ(mainCppText(FileInput{"ввод.txt"}, StdOut{}, ""),
            "const char* VELMO_IN_FILE = \"ввод.txt\";\n#define VELMO_STDOUT 1\n\n");
}

}  // namespace
}  // namespace velmo::cpp
