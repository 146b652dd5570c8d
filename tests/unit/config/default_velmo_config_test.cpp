/*
 * Pins the default clang option list and the settings stored around it, from the choice of headers
 * to the rendered text. Workspace root, header switch, probe result and platform are passed in as
 * plain values, so the tests compare lists without running a compiler; only the last test looks at
 * the real build. The list is checked twice: as returned by defaultClangOptions, and after
 * makeDefaultVelmoConfig has joined it into one text that is split again. A changed option or a
 * changed order therefore shows up in several tests at once.
 */
#include "velmo/config/default_velmo_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmo/config/ini_config.h"
#include "velmo/types/option.h"

namespace velmo::config {
namespace {

// Given explicitly to the functions under test, so the Windows branch can be exercised on a Linux
// build.
const BuildPlatform kLinux = {"x86_64", "linux"};
const BuildPlatform kWindows = {"i686", "mingw32"};

// Takes the stored text and splits it with the same list type that readers of the option use. A
// failed lookup is recorded as a test failure first; the empty text then only stands in so that
// there is something to split.
std::vector<std::string> storedClangOptions(const IniConfig& content) {
  Result<std::string, ConfigError> text = lookupOption(content, "cpp", "clang_options");
  EXPECT_TRUE(text.ok());
  return types::Option<std::vector<std::string>>::fromString(text.ok() ? *text : "").value();
}

// Wrapped items show six spaces: renderIniText puts four before each further line of a value, and
// the other two belong to the joined list text. The empty probe result does not matter here,
// because system headers are switched off.
TEST(DefaultVelmoConfig, RendersTheWorkedExampleByteForByte) {
  IniConfig content = makeDefaultVelmoConfig("/home/u/ws", false, {}, kLinux);
  EXPECT_EQ(renderIniText(content),
            "[core]\n"
            "features: \n"
            "language: cpp\n"
            "\n"
            "[cpp]\n"
            "clang_options: -target,\n"
            "      i386-pc-mingw32,\n"
            "      -nostdinc,\n"
            "      -isystem,\n"
            "      /home/u/ws/include/c++,\n"
            "      -isystem,\n"
            "      /home/u/ws/include/c++/i686-w64-mingw32,\n"
            "      -isystem,\n"
            "      /home/u/ws/include/crt,\n"
            "      -I,\n"
            "      /home/u/ws/cpplib,\n"
            "      -std=c++14,\n"
            "      -fparse-all-comments,\n"
            "      -DONLINE_JUDGE\n"
            "keep_macros: _WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus\n"
            "max_consequent_empty_lines: 2\n"
            "\n");
}

// Three outcomes are told apart. With the switch off the bundled mingw list is used whatever the
// platform or probe; with it on, a Windows build gets the MSVC list and the others get a list
// built from the probed directories.
TEST(DefaultVelmoConfig, ChoosesTheOptionList) {
  // Both the version and the directories are filled in, so a branch that wrongly used either one
  // would produce a visibly different list.
  const SystemCompilerInfo probed = {1900, {"/usr/include/c++/7", "/usr/include"}};
  const std::vector<std::string> mingw = {"-target",
                                          "i386-pc-mingw32",
                                          "-nostdinc",
                                          "-isystem",
                                          "/home/u/ws/include/c++",
                                          "-isystem",
                                          "/home/u/ws/include/c++/i686-w64-mingw32",
                                          "-isystem",
                                          "/home/u/ws/include/crt",
                                          "-I",
                                          "/home/u/ws/cpplib",
                                          "-std=c++14",
                                          "-fparse-all-comments",
                                          "-DONLINE_JUDGE"};
  struct Case {
    const char* name;
    bool useSystemHeaders;
    SystemCompilerInfo compiler;
    BuildPlatform platform;
    std::vector<std::string> expected;
  };
  // In the system header cases, -nostdinc appears only when directories were probed; without them
  // clang has to keep its own search path. Clang's builtins take the place of the first folder
  // that belongs to g++, and such folders move to the end: c++/12, gcc include, local,
  // include-fixed, /usr/include becomes c++/12, builtins, local, /usr/include, gcc include,
  // include-fixed. With no such folder the builtins follow all probed directories. The MSVC case
  // ignores the directories and takes only the version 1900.
  std::vector<Case> cases = {
      {"switch off ignores the probe", false, probed, kLinux, mingw},
      {"switch off on Windows too", false, probed, kWindows, mingw},
      {"system headers with probed directories",
       true,
       probed,
       kLinux,
       {"-target", "x86_64-linux", "-nostdinc", "-isystem", "/usr/include/c++/7", "-isystem",
        "/usr/include", "-isystem", "/home/u/ws/include/clang-builtins", "-I", "/home/u/ws/cpplib",
        "-fparse-all-comments", "-DONLINE_JUDGE"}},
      {"clang's builtins where g++'s own folders were, those last, the rest in probe order",
       true,
       {0,
        {"/usr/include/c++/12", "/usr/lib/gcc/x86_64-linux-gnu/12/include", "/usr/local/include",
         "/usr/lib/gcc/x86_64-linux-gnu/12/include-fixed", "/usr/include"}},
       kLinux,
       {"-target", "x86_64-linux", "-nostdinc", "-isystem", "/usr/include/c++/12", "-isystem",
        "/home/u/ws/include/clang-builtins", "-isystem", "/usr/local/include", "-isystem",
        "/usr/include", "-isystem", "/usr/lib/gcc/x86_64-linux-gnu/12/include", "-isystem",
        "/usr/lib/gcc/x86_64-linux-gnu/12/include-fixed", "-I", "/home/u/ws/cpplib",
        "-fparse-all-comments", "-DONLINE_JUDGE"}},
      {"system headers without probed directories",
       true,
       {1900, {}},
       kLinux,
       {"-target", "x86_64-linux", "-isystem", "/home/u/ws/include/clang-builtins", "-I",
        "/home/u/ws/cpplib", "-fparse-all-comments", "-DONLINE_JUDGE"}},
      {"probed directories verbatim, duplicates kept",
       true,
       {0, {"rel//x/", "rel//x/"}},
       {"aarch64", "darwin"},
       {"-target", "aarch64-darwin", "-nostdinc", "-isystem", "rel//x/", "-isystem", "rel//x/",
        "-isystem", "/home/u/ws/include/clang-builtins", "-I", "/home/u/ws/cpplib",
        "-fparse-all-comments", "-DONLINE_JUDGE"}},
      {"MSVC on a Windows build",
       true,
       probed,
       kWindows,
       {"-target", "i386-pc-windows-msvc", "-fdiagnostics-format=msvc", "-fmsc-version=1900",
        "-fparse-all-comments", "-D_CRT_SECURE_NO_WARNINGS", "-DONLINE_JUDGE", "-I",
        "/home/u/ws/cpplib"}},
  };
  // Each case runs through both the plain list and the stored text, so an item damaged by joining
  // or splitting fails even if the choice was right.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultClangOptions("/home/u/ws", c.useSystemHeaders, c.compiler, c.platform),
              c.expected);
    // Read back as a list, the joined text gives exactly the items.
    EXPECT_EQ(storedClangOptions(
                  makeDefaultVelmoConfig("/home/u/ws", c.useSystemHeaders, c.compiler, c.platform)),
              c.expected);
  }
}

// What counts is the shape lib/gcc, then target, then version, then include or include-fixed, with
// a trailing slash allowed. A path that only passes through such a folder and climbs out with ".."
// is the general C++ folder, and one without a version level does not match either.
TEST(DefaultVelmoConfig, RecognisesCompilerSpecificFolders) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/usr/lib/gcc/x86_64-linux-gnu/12/include", true},
      {"/usr/lib/gcc/x86_64-pc-linux-gnu/13.2.1/include-fixed/", true},
      {"/usr/lib/gcc/x86_64-linux-gnu/12/../../../../include/c++/12", false},
      {"/usr/lib/gcc/x86_64-linux-gnu/include", false},
      {"/usr/include/c++/12", false},
      {"/usr/include", false},
      {"/opt/gcc/include", false},
  };
  for (const auto& [directory, expected] : cases) {
    SCOPED_TRACE(directory);
    EXPECT_EQ(isCompilerSpecificDirectory(directory), expected);
  }
}

// A root may or may not end in a slash, and "/" is itself nothing but one; none of these may yield
// a doubled or a missing separator.
TEST(DefaultVelmoConfig, JoinsWorkspacePathsWithOneSeparator) {
  struct Case {
    const char* root;
    std::string include;
    std::string cpplib;
  };
  std::vector<Case> cases = {
      {"/", "/include/c++", "/cpplib"},
      {"/home/u/ws/", "/home/u/ws/include/c++", "/home/u/ws/cpplib"},
      {"/home/u/ws", "/home/u/ws/include/c++", "/home/u/ws/cpplib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    std::vector<std::string> options = defaultClangOptions(c.root, false, {}, kLinux);
    // Positions in the mingw list: 0 to 3 are -target, its value, -nostdinc and -isystem, so 4 is
    // the first include path. The last path, after -I, is at 10. Inserting an option earlier
    // shifts both.
    EXPECT_EQ(options[4], c.include);
    EXPECT_EQ(options[10], c.cpplib);
  }
}

// Runs with system headers on and no probe result, unlike the byte-for-byte test, so together they
// show that these values do not depend on the switch.
TEST(DefaultVelmoConfig, FixedSettings) {
  IniConfig content = makeDefaultVelmoConfig("/w", true, {}, kLinux);
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  };
  std::vector<Case> cases = {
      {"core", "language", "cpp"},
      {"core", "features", ""},
      {"cpp", "keep_macros", "_WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus"},
      {"cpp", "max_consequent_empty_lines", "2"},
  };
  for (const Case& c : cases) {
    Result<std::string, ConfigError> value = lookupOption(content, c.section, c.key);
    // Stops the test on a missing option, since the next line dereferences the result.
    ASSERT_TRUE(value.ok()) << c.key;
    EXPECT_EQ(*value, c.value) << c.key;
  }
}

// Holds only when compiled for x86_64 Linux; a port to another target has to change the expected
// pair.
TEST(DefaultVelmoConfig, ThisBuildIsTheLinuxX86_64One) {
  BuildPlatform platform = currentBuildPlatform();
  EXPECT_EQ(platform.architecture, "x86_64");
  EXPECT_EQ(platform.system, "linux");
}

}  // namespace
}  // namespace velmo::config
