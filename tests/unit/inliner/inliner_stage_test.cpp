/*
 * Checks how InlinerStage rebuilds a main file with its user headers written into it. Each case
 * lays out a small tree in a temporary folder, runs the stage with sys/ as system and lib/ as user
 * include folder, and compares the output byte for byte. Text from lib/ takes the place of its
 * directive, while directives for system headers stay as lines. A second suite reuses the same
 * helper for inputs that must end in an exception.
 */
#include "inline/inliner_stage.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace velmo::internal {
namespace {

using velmo::test_support::writeFile;

// The last two members have defaults, so a case that needs neither options nor macros can end
// after its expected text.
struct InlineCase {
  const char *name;
  // Paths are relative to the test's temporary folder, and the second string is the content of the
  // file.
  std::vector<std::pair<const char *, const char *>> files; // sys/ is -isystem, lib/ is -I
  const char *main;
  // The complete output, blank lines included. It is null in the error cases, where no output is
  // compared.
  const char *expected;
  std::vector<std::string> extraOptions = {};
  // Macros whose conditional blocks get header text in their skipped branches as well. With KEPT,
  // the k.h in "#if 0 ... #elif KEPT" is copied in, because one directive of the block names the
  // macro; under "#ifdef LOCAL" the same include stays a line.
  std::set<std::string> keepMacros = {};
};

class InlinerStageTest : public velmo::test_support::TempDirTest,
                         public ::testing::WithParamInterface<InlineCase> {
protected:
  std::string inlineMain(const InlineCase &inlineCase) {
    for (const auto &[path, text] : inlineCase.files)
      writeFile(dir() / path, text);
    writeFile(dir() / "main.cpp", inlineCase.main);
    // Without the standard include folders, a header such as <s.h> can come only from the case's
    // own files, whatever the machine has installed. Finding a header through -isystem makes it a
    // system header and finding it through -I makes it a user header, and this decides whether its
    // directive or its text ends up in the output.
    std::vector<std::string> options{"-std=c++17", "-nostdinc",
                                     "-isystem",   (dir() / "sys").string(),
                                     "-I",         (dir() / "lib").string()};
    // Appended after the fixed options, so a case can add to them, for example a -D that makes a
    // branch active.
    options.insert(options.end(), inlineCase.extraOptions.begin(), inlineCase.extraOptions.end());
    return InlinerStage(options, inlineCase.keepMacros).run((dir() / "main.cpp").string());
  }
};

TEST_P(InlinerStageTest, RebuildsTheMainFile) {
  EXPECT_EQ(inlineMain(GetParam()), GetParam().expected);
}

// A second active inclusion finds G_H defined and yields nothing: its directive goes, and only the
// rest of its line remains, as " // again" does in the first case.
const char *const guarded = "#ifndef G_H\n#define G_H\nint g();\n#endif\n";
// The declaration is a tell-tale: "int s;" is in none of the expected texts, so a system header
// that was inlined by mistake would show at once.
const char *const onceSystem = "#pragma once\nint s;\n";

// Only the directive itself is replaced; the rest of its line stays. So "#include \"d.h\"\n" with
// the text "F(d)\n" becomes "F(d)\n\n", with an empty line after the header. A later directive for
// the same system header is dropped only if an earlier one is sure to be read: one inside #ifdef
// FEATURE does not count, so the next <s.h> stays and the third goes. A guard around the whole
// header is no such condition, but a block within the guard is.
const InlineCase inlineCases[] = {
    {"GuardedHeaderInsertedAtFirstInclusion",
     {{"lib/g.h", guarded}},
     "#include \"g.h\"\n#include \"g.h\" // again\nint main() { return g(); }\n",
     "#ifndef G_H\n#define G_H\nint g();\n#endif\n\n // again\nint main() { return g(); }\n"},
    // As the preprocessor reads it: an X-macro list is read at every inclusion.
    {"UnguardedHeaderInsertedAtEveryInclusion",
     {{"lib/d.h", "F(d)\n"}},
     "#include \"d.h\"\n#undef F\n#include \"d.h\"\n",
     "F(d)\n\n#undef F\nF(d)\n\n"},
    {"OneHeaderThroughTwoRelativePaths",
     {{"lib/geo/v.h", "#pragma once\nstruct V {};\n"},
      {"lib/algo/c.h", "#include \"../geo/v.h\"\nV c();\n"}},
     "#include \"geo/v.h\"\n#include \"algo/c.h\"\n",
     "#pragma once\nstruct V {};\n\n\nV c();\n\n"},
    {"SystemHeaderKeptOnlyAtFirstDirective",
     {{"sys/s.h", onceSystem}, {"lib/u.h", "#pragma once\n#include <s.h>\nint u;\n"}},
     "#include <s.h>\n#include \"u.h\"\n",
     "#include <s.h>\n#pragma once\n\nint u;\n\n"},
    {"SystemDirectiveKeepsItsSpacing",
     {{"sys/s.h", onceSystem}},
     "#  include   <s.h>  // c\n",
     "#  include   <s.h>  // c\n"},
    {"RestOfDirectiveLineFollowsTheHeaderText",
     {{"lib/e.h", "int e;"}},
     "#include \"e.h\" /* e */\nint f;\n",
     "int e; /* e */\nint f;\n"},
    {"InactiveOrCommentedDirectivesStayAsText",
     {},
     "#if 0\n#include \"missing.h\"\n#endif\n// #include \"missing.h\"\n/* #include <missing.h> "
     "*/\n",
     "#if 0\n#include \"missing.h\"\n#endif\n// #include \"missing.h\"\n/* #include <missing.h> "
     "*/\n"},
    {"EmptyHeaderLeavesRestOfLine",
     {{"lib/empty.h", ""}},
     "#include \"empty.h\" // nothing\nint x;\n",
     " // nothing\nint x;\n"},
    {"FileWithoutDirectivesComesBackByteForByte",
     {},
     "int a;\r\n\r\n  int b; // c\r\n\tint c;",
     "int a;\r\n\r\n  int b; // c\r\n\tint c;"},
    // g++ skips a byte-order mark at the start of each file; in the middle of
    // the inlined text it would be a stray character.
    {"ByteOrderMarksDropped",
     {{"lib/m.h", "\xEF\xBB\xBFint m;\n"}},
     "\xEF\xBB\xBF#include \"m.h\"\n// \xEF\xBB\xBF\n",
     "int m;\n\n// \xEF\xBB\xBF\n"},
    {"NestedHeadersInlinedWhereFirstMet",
     {{"sys/s.h", onceSystem},
      {"sys/t.h", "#pragma once\n"},
      {"lib/a.h", "#pragma once\n#include <t.h>\n#include \"b.h\"\nint a = 1;\n"},
      {"lib/b.h", "#ifndef B\n#define B\nint b = 2;\n#endif\n"}},
     "#include <s.h>\n#include \"a.h\" /* A */\n#include \"b.h\"\nint f() { return a + b; }\n",
     "#include <s.h>\n#pragma once\n#include <t.h>\n#ifndef B\n#define B\nint b = 2;\n#endif\n"
     "\nint a = 1;\n /* A */\n\nint f() { return a + b; }\n"},
    {"CrLfLinesKept",
     {{"lib/c.h", "#pragma once\r\nint c;\r\n"}},
     "#include \"c.h\"\r\nint d;\r\n",
     "#pragma once\r\nint c;\r\n\r\nint d;\r\n"},
    {"HeaderWithoutExtension",
     {{"lib/fastio", "int io;\n"}},
     "#include \"fastio\"\n",
     "int io;\n\n"},
    {"FileNameFromMacro",
     {{"lib/g.h", guarded}},
     "#define HEADER \"g.h\"\n#include HEADER // via macro\n",
     "#define HEADER \"g.h\"\n#ifndef G_H\n#define G_H\nint g();\n#endif\n // via macro\n"},
    {"SystemHeaderFirstInConditionalKeepsLaterCopy",
     {{"sys/s.h", onceSystem}},
     "#ifdef FEATURE\n#include <s.h>\n#endif\n#include <s.h>\n#include <s.h>\n",
     "#ifdef FEATURE\n#include <s.h>\n#endif\n#include <s.h>\n\n",
     {"-DFEATURE"}},
    {"IncludeGuardIsNoCondition",
     {{"sys/s.h", onceSystem},
      {"lib/g2.h", "// g2\n#ifndef G2\n#define G2\n#include <s.h>\n#endif\n"}},
     "#include \"g2.h\"\n#include <s.h>\n",
     "// g2\n#ifndef G2\n#define G2\n#include <s.h>\n#endif\n\n\n"},
    {"BlockInsideIncludeGuardIsCondition",
     {{"sys/s.h", onceSystem},
      {"lib/g3.h",
       "#ifndef G3\n#define G3\n#if __cplusplus >= 201703L\n#include <s.h>\n#endif\n#endif\n"}},
     "#include \"g3.h\"\n#include <s.h>\n",
     "#ifndef G3\n#define G3\n#if __cplusplus >= 201703L\n#include "
     "<s.h>\n#endif\n#endif\n\n#include <s.h>\n"},
    {"ConditionalInclusionOfUserHeaderIsInherited",
     {{"sys/s.h", onceSystem}, {"lib/w.h", "#pragma once\n#include <s.h>\n"}},
     "#if FEATURE\n#include \"w.h\"\n#endif\n#include <s.h>\n",
     "#if FEATURE\n#pragma once\n#include <s.h>\n\n#endif\n#include <s.h>\n",
     {"-DFEATURE=1"}},
    // A judge that takes the skipped branch finds the header's text there;
    // the lines after the branch keep their numbers through a marker.
    {"HeaderInSkippedKeptBranchGetsItsOwnCopy",
     {{"sys/s.h", onceSystem},
      {"lib/k.h", "#include <s.h>\n#include \"g.h\"\nint k;\n"},
      {"lib/g.h", guarded}},
     "#include <s.h>\n#ifdef KEPT\n#include \"k.h\" // k\n#include <s.h>\n#include \"missing.h\"\n"
     "#endif\n#include \"g.h\"\n",
     "#include <s.h>\n#ifdef KEPT\n\n#ifndef G_H\n#define G_H\nint g();\n#endif\n\nint k;\n // k\n"
     "#include <s.h>\n#include \"missing.h\"\n#endif\n#ifndef G_H\n#define G_H\nint "
     "g();\n#endif\n\n",
     {},
     {"KEPT"}},
    // Its messages are for the judge's setting: an #error under this run's
    // setting leaves the text as it is, and an include this run cannot find
    // (a system header the MinGW tree lacks, say) stays a line.
    {"HeaderInSkippedBranchCopiedDespiteItsError",
     {{"lib/e.h", "#ifndef KEPT\n#error needs KEPT\n#endif\nint e;\n"}},
     "#ifdef KEPT\n#include \"e.h\"\n#endif\n",
     "#ifdef KEPT\n#ifndef KEPT\n#error needs KEPT\n#endif\nint e;\n\n#endif\n",
     {},
     {"KEPT"}},
    {"HeaderInSkippedBranchKeepsWhatItCannotFind",
     {{"lib/f.h", "#include <gone.h>\nint f;\n"}},
     "#ifdef KEPT\n#include \"f.h\"\n#endif\n",
     "#ifdef KEPT\n#include <gone.h>\nint f;\n\n#endif\n",
     {},
     {"KEPT"}},
    // The judge has read it by then, and its guard makes the copy empty.
    {"GuardedHeaderReadBeforeASkippedBranchGetsNoCopyThere",
     {{"lib/g.h", guarded}, {"lib/p.h", "#pragma once\nint p;\n"}},
     "#include \"g.h\"\n#include \"p.h\"\n#ifdef KEPT\n#include \"g.h\"\n#include "
     "\"p.h\"\n#endif\n",
     "#ifndef G_H\n#define G_H\nint g();\n#endif\n\n#pragma once\nint p;\n\n#ifdef "
     "KEPT\n\n\n#endif\n",
     {},
     {"KEPT"}},
    // Any directive of the block may name the macro, before or after the
    // skipped branch.
    {"HeaderInSkippedBranchBeforeAKeptElif",
     {{"lib/k.h", "int k;\n"}},
     "#if 0\n#include \"k.h\"\n#elif KEPT\n#endif\nint x;\n",
     "#if 0\nint k;\n\n#elif KEPT\n#endif\nint x;\n",
     {},
     {"KEPT"}},
    {"HeaderInSkippedElifAfterTakenBranch",
     {{"lib/k.h", "int k;\n"}},
     "#if 1\nint a;\n#elif defined(KEPT)\n#include \"k.h\"\n#else\n#include \"k.h\"\n#endif\n",
     "#if 1\nint a;\n#elif defined(KEPT)\nint k;\n\n#else\nint k;\n\n#endif\n",
     {},
     {"KEPT"}},
    {"HeaderInSkippedBranchOfOtherBlockStaysALine",
     {{"lib/k.h", "int k;\n"}},
     "#ifdef LOCAL\n#include \"k.h\"\n#endif\n#if 0\n#include \"k.h\"\n#endif\n",
     "#ifdef LOCAL\n#include \"k.h\"\n#endif\n#if 0\n#include \"k.h\"\n#endif\n",
     {},
     {"KEPT"}},
    // A header that a system header includes is a system file too.
    {"HeadersReadThroughSystemHeaderKeepTheirDirectives",
     {{"sys/s.h", onceSystem},
      {"sys/w.h", "#pragma once\n#include \"uu.h\"\n"},
      {"lib/uu.h", "#pragma once\n#include <s.h>\nint uu;\n"}},
     "#include <w.h>\n#include \"uu.h\"\n#include <s.h>\nint m;\n",
     "#include <w.h>\n#include \"uu.h\"\n#include <s.h>\nint m;\n"},
};

// The name of a case becomes the end of its test name, so it must be unique in its array and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, InlinerStageTest, ::testing::ValuesIn(inlineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A TEST_P body runs for every instantiation of its fixture. The separate type keeps the error
// cases away from RebuildsTheMainFile, which would compare its output with their null expected
// text.
class InlinerStageErrorTest : public InlinerStageTest {};

TEST_P(InlinerStageErrorTest, FailsWithCompilationError) {
  try {
    inlineMain(GetParam());
    // Reached only if the stage returned normally. It records the failure and leaves the test, so
    // the handler below does not come into play.
    FAIL() << "no exception";
  } catch (const std::runtime_error &error) {
    // The message is the same for a missing header, an #error and unusable options, so callers
    // cannot tell the causes apart by it. An exception of another type passes this handler and
    // fails the test.
    EXPECT_STREQ(error.what(), "Compilation error");
  }
}

// These includes and the #error stand in active code, which is what makes them fatal; in the
// skipped branches of the cases above, the same things are kept as text. The last case has a valid
// source, so its failure can come only from -E, which asks for preprocessing alone.
const InlineCase errorCases[] = {
    {"MissingHeader", {}, "#include \"nope.h\"\n", nullptr},
    {"ErrorDirective", {}, "#error stop\n", nullptr},
    {"MissingHeaderInHeader",
     {{"lib/bad.h", "#include \"gone.h\"\n"}},
     "#include \"bad.h\"\n",
     nullptr},
    {"UnusableOptions", {}, "int a;\n", nullptr, {"-E"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InlinerStageErrorTest, ::testing::ValuesIn(errorCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmo::internal
