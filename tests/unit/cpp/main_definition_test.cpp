/*
 * definesMain is checked against short source texts, then findSourceDefiningMain against real
 * files in a temporary directory. The second takes a list of paths and gives the first whose text
 * defines main, or nullopt.
 */
#include "velmo/cpp/main_definition.h"

#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

// The refused texts hold main as a declaration, a member, a variable, part of a longer name, or
// inside a comment or literal. In 1'000 the quote is a digit separator; read as the start of a
// character literal, it would swallow the code after it.
TEST(DefinesMainTest, FindsOnlyANamespaceLevelDefinition) {
  const struct {
    const char* text;
    bool defines;
  } cases[] = {
      {"int main() { return 0; }\n", true},
      {"signed main(int argc, char** argv)\n{\n}\n", true},
      {"auto main() -> int { return 0; }", true},
      {"int main() try { } catch (...) { }", true},
      {"int main(\n  int, char**) {}", true},
      {"namespace t { struct S {}; }\nint main() {}", true},
      {"int main();\n", false},
      {"// int main() {}\n", false},
      {"/* int main() {\n} */\n", false},
      {"const char* s = \"int main() {}\";\n", false},
      {"const char* r = R\"x(int main() {})x\";\n", false},
      {"struct S { int main() { return 1; } };\n", false},
      {"void f() { int main = 1; }\n", false},
      {"int S::main() { return 1; }\n", false},
      {"int domain() { return 1; }\nint main_x() {}\n", false},
      {"int x = 1'000; int y = main_x();", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(definesMain(c.text), c.defines);
  }
}

class SourceDefiningMainTest : public test_support::TempDirTest {};

TEST_F(SourceDefiningMainTest, NamesTheFirstLibrarySourceWithMainAndSkipsPipes) {
  // Opening a pipe for reading blocks until a writer appears, so this test would hang if the
  // search opened it.
  const fs::path pipe = dir() / "pipe.cpp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path plain = write("dsu.cpp", "int find(int x) { return x; }\n");
  const fs::path withMain = write("tests/dsu_test.cpp", "int main() {}\n");
  const fs::path second = write("tests/other_test.cpp", "int main() {}\n");

  // The missing file is passed over without an error, and withMain wins over second by its place
  // in the list.
  EXPECT_EQ(findSourceDefiningMain({pipe, dir() / "missing.cpp", plain, withMain, second}),
            withMain);
  EXPECT_EQ(findSourceDefiningMain({plain}), std::nullopt);
}

}  // namespace
}  // namespace velmo::cpp
