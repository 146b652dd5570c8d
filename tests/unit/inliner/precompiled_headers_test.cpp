// Which system headers of a program come precompiled, and that a cached entry
// follows the headers it was built from.
#include "preamble/precompiled_headers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "optimize/optimizer_stage.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "workspace_options.h"

namespace velmo::internal {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeFile;

class PrecompiledHeadersTest : public test_support::TempDirTest {
protected:
  PreambleCacheLocation cache() const {
    return {(dir() / "cache").string(), (dir() / "lock").string()};
  }

  /// The plan of the program and whether its headers come precompiled,
  /// built now when the cache has no entry yet, as a build does.
  std::optional<ReadyPreamble> precompiled(const std::string &program, PreamblePlan &plan) {
    writeFile(dir() / "program.cpp", program);
    plan = planPreamble(options, (dir() / "program.cpp").string());
    CachedPreamble cached = findPreamble(cache(), options, plan);
    if (!cached.found)
      cached.ready = buildPreamble(cache(), options, plan);
    return std::move(cached.ready);
  }

  std::string optimize(const std::string &program, bool withCache) {
    writeFile(dir() / "program.cpp", program);
    const std::string path = (dir() / "program.cpp").string();
    const PreamblePlan plan = planPreamble(options, path);
    CachedPreamble cached;
    if (withCache) {
      cached = findPreamble(cache(), options, plan);
      if (!cached.found)
        cached.ready = buildPreamble(cache(), options, plan);
    }
    return optimizeInlinedFile(path, options, {}, {}, cached.ready ? &*cached.ready : nullptr);
  }

  std::vector<std::string> options =
      test_support::workspaceClangOptions(test_support::HeaderSetup::System);
};

TEST_F(PrecompiledHeadersTest, PlansTheSystemHeadersBeforeTheFirstCode) {
  const struct {
    const char *name;
    const char *program;
    std::vector<std::string> headers;
    bool precompiled;
    std::vector<std::string> lateHeaders = {};
  } cases[] = {
      {"optimisation pragmas first",
       "#pragma GCC optimize(\"O3\")\n#pragma GCC target(\"avx2\")\n"
       "#include <vector>\nint main() {}\n",
       {"vector"},
       true},
      {"inside the program's own include guard",
       "#ifndef TEMPLATE_H\n#define TEMPLATE_H\n#include <vector>\nusing namespace std;\n"
       "#endif\nint main() {}\n",
       {"vector"},
       true},
      {"a macro of the program's that no header spells",
       "#include <vector>\n#define LOCAL_ONLY_FLAG\n#include <map>\nint main() {}\n",
       {"vector", "map"},
       true},
      {"each header once, in order",
       "#include <map>\n#include <vector>\n#include <map>\n",
       {"map", "vector"},
       true},
      {"a header first read after code joins late",
       "#include <vector>\nint x;\n#include <map>\n#include <vector>\nint main() {}\n",
       {"vector", "map"},
       true,
       {"map"}},
      {"no late header after a using-directive at file scope",
       "#include <vector>\nusing namespace std;\n#include <map>\nint main() {}\n",
       {"vector"},
       true},
      {"none after a block of namespace std",
       "#include <vector>\nnamespace std { struct mine; }\n#include <map>\n",
       {"vector"},
       true},
      {"one after a using-directive in a namespace of the program's",
       "#include <vector>\nnamespace lib { using namespace std; }\n#include <map>\n",
       {"vector", "map"},
       true,
       {"map"}},
      {"a word of the code that a late header makes a macro",
       "#include <vector>\nint INT_MAX = 3;\n#include <climits>\n",
       {"vector", "climits"},
       false,
       {"climits"}},
      {"a pragma that may change the headers ends the plan",
       "#include <vector>\n#pragma pack(1)\n#include <map>\n",
       {"vector"},
       true},
      {"a quoted system header ends the plan", "#include \"vector\"\n#include <map>\n", {}, false},
      {"#line ends the plan", "#line 7 \"other.cpp\"\n#include <vector>\n", {}, false},
      {"a keyword redefined before the headers",
       "#define int long long\n#include <vector>\n",
       {"vector"},
       false},
      {"a macro the header tests", "#define NDEBUG\n#include <cassert>\n", {"cassert"}, false},
      {"a test of the header's own guard",
       "#ifndef _GLIBCXX_VECTOR\n#include <vector>\n#endif\nint main() {}\n",
       {"vector"},
       false},
      {"a name a header defines, tested while still undefined",
       "#if INT_MAX\n#endif\n#include <climits>\n",
       {"climits"},
       false},
      {"the counter read before the headers",
       "#if __COUNTER__\n#endif\n#include <vector>\n",
       {"vector"},
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PreamblePlan plan;
    const std::optional<ReadyPreamble> ready = precompiled(c.program, plan);
    EXPECT_EQ(plan.headers, c.headers);
    EXPECT_EQ(plan.lateHeaders, c.lateHeaders);
    EXPECT_EQ(ready.has_value(), c.precompiled);
  }
}

// A program whose library includes more headers after code: those come
// precompiled too unless a declaration before them is in their sight, and the
// result is the same either way.
TEST_F(PrecompiledHeadersTest, LateHeadersChangeNothing) {
  const char *programs[] = {
      // Out of sight: the program's own namespace and words.
      "#include <vector>\nnamespace lib { int count() { return 2; } }\n#include <map>\n"
      "int main() { std::map<int, int> m; return lib::count() + int(m.size()); }\n",
      // In sight: a global word that the headers spell (std::count).
      "#include <vector>\nint count = 1;\n#include <algorithm>\n"
      "int main() { std::vector<int> v{1}; return int(std::count(v.begin(), v.end(), count)); }\n",
  };
  for (const char *program : programs) {
    SCOPED_TRACE(program);
    const std::string plain = optimize(program, false);
    EXPECT_EQ(optimize(program, true), plain);
    EXPECT_EQ(optimize(program, true), plain);
  }
}

// Precompiled or not, the optimizer makes the same of a program; also when
// its headers change between two runs, and when a header appears earlier in
// the search path than the one the entry was built from.
TEST_F(PrecompiledHeadersTest, AnEntryFollowsTheHeadersItWasBuiltFrom) {
  fs::create_directories(dir() / "first" / "sys");
  fs::create_directories(dir() / "second");
  options.insert(options.begin(),
                 {"-isystem", (dir() / "second").string(), "-isystem", (dir() / "first").string()});
  const fs::path header = dir() / "first" / "sys" / "limits_of_mine.h";
  writeFile(header, "#pragma once\n#include <vector>\n#define SIDE 1\n");
  const std::string program = "#include <sys/limits_of_mine.h>\n"
                              "#if SIDE == 1\nint side() { return 1; }\n"
                              "#else\nint side() { return 2; }\n#endif\n"
                              "int main() { return side(); }\n";
  const std::string left = optimize(program, false);
  EXPECT_NE(left.find("return 1;"), std::string::npos);
  EXPECT_EQ(optimize(program, true), left);
  EXPECT_EQ(optimize(program, true), left);

  // The same size, so that only the time tells the edit.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeFile(header, "#pragma once\n#include <vector>\n#define SIDE 2\n");
  const std::string right = optimize(program, false);
  EXPECT_NE(right.find("return 2;"), std::string::npos);
  EXPECT_EQ(optimize(program, true), right);
  EXPECT_EQ(optimize(program, true), right);

  fs::create_directories(dir() / "second" / "sys");
  writeFile(dir() / "second" / "sys" / "limits_of_mine.h",
            "#pragma once\n#include <vector>\n#define SIDE 1\n");
  EXPECT_EQ(optimize(program, true), left);
  EXPECT_EQ(optimize(program, true), left);
}

} // namespace
} // namespace velmo::internal
