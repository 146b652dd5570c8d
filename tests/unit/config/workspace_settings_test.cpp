/*
 * Tests the readers of single velmo.ini settings, mostly through one table. Each Setting row pairs
 * a reader with sample texts, and the shown overloads turn the readers' different result types
 * into text so that one loop can compare them. That loop writes a velmo.ini for each situation and
 * reads it through a new Context. The tests after it cover what the table can't express:
 * lower-cased section names, an option without default and references to the workspace root.
 */
#include "velmo/config/workspace_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_workspace.h"
#include "velmo/config/context.h"
#include "velmo/types/option.h"

namespace velmo::config {
namespace {

using test_support::commandErrorOf;
using test_support::messageOf;

/// One setting of velmo.ini with a default: where it lives, how it reads, and
/// its reader's value shown as text.
struct Setting {
  const char* section;
  const char* key;
  std::string whenMissing;
  std::string present;       // a valid stored text
  std::string presentReads;  // what the reader gives for it
  std::string malformed;     // empty when every text converts
  // Calls the reader and renders its result with one of the shown overloads.
  std::function<std::string(Context&)> read;
};

std::string shown(std::int64_t value) { return std::to_string(value); }
std::string shown(bool value) { return value ? "true" : "false"; }
// Joins the list in the stored form of the option type, so "A,\n  B" comes back as "A,B".
std::string shown(const std::vector<std::string>& values) {
  return types::Option<std::vector<std::string>>::toString(values);
}
// The brackets keep a present but empty text, "[]", apart from "absent".
std::string shown(const std::optional<std::string>& value) {
  return value ? "[" + *value + "]" : "absent";
}

// The present values are chosen to differ from the defaults and to be easy to mistake for missing
// ones, such as 0 or an empty text. " 10045 " also shows that blanks around a number are accepted,
// while "80 80" with a blank inside is malformed.
std::vector<Setting> settingsWithDefaults() {
  return {
      {"core", "chelper_port", "4243", "0", "0", "abc",
       [](Context& c) { return shown(getChelperPort(c)); }},
      {"core", "companion_port", "8080", " 10045 ", "10045", "80 80",
       [](Context& c) { return shown(getCompanionPort(c)); }},
      {"core", "use_lock", "true", "Off", "false", "maybe",
       [](Context& c) { return shown(getUseLock(c)); }},
      {"c++", "build_and_run_tests", "absent", "", "[]", "",
       [](Context& c) { return shown(getBuildAndRunTests(c, "c++")); }},
      {"c++", "evaluates_tests", "true", "No", "false", "sometimes",
       [](Context& c) { return shown(getEvaluatesTests(c, "c++")); }},
      {"cpp", "keep_macros", "ONLINE_JUDGE", "A,\n  B", "A,B", "",
       [](Context& c) { return shown(getKeepMacros(c)); }},
      {"cpp", "max_consequent_empty_lines", "2", "0", "0", "two",
       [](Context& c) { return shown(getMaxConsequentEmptyLines(c)); }},
  };
}

class WorkspaceSettingsTest : public test_support::TempWorkspace {
 protected:
  // A new Context for every call, since a context keeps the files it has read in memory.
  std::string readWith(const Setting& setting, const std::string& velmoIni) {
    write("velmo.ini", velmoIni);
    Context context(root_);
    return setting.read(context);
  }
};

// Indents continuation lines, because an unindented line would start a new option. "A,\n  B"
// becomes "A,\n      B".
std::string indented(const std::string& value) {
  std::string out;
  for (char c : value) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

TEST_F(WorkspaceSettingsTest, DefaultsApplyOnlyToAMissingSectionOrKey) {
  // Each row goes through a missing section, a missing key, a present key, a key in DEFAULT and a
  // key in a foreign section.
  for (const Setting& s : settingsWithDefaults()) {
    SCOPED_TRACE(std::string(s.section) + "." + s.key);
    std::string section = std::string("[") + s.section + "]\n";
    std::string option = std::string(s.key) + ": " + indented(s.present) + "\n";
    EXPECT_EQ(readWith(s, "[other]\nx: 1\n"), s.whenMissing);
    EXPECT_EQ(readWith(s, section + "unrelated: 1\n"), s.whenMissing);
    EXPECT_EQ(readWith(s, section + option), s.presentReads);
    // A value in DEFAULT wins over the built-in default.
    EXPECT_EQ(readWith(s, "[DEFAULT]\n" + option), s.presentReads);
    // A key under another section does not count.
    EXPECT_EQ(readWith(s, "[elsewhere]\n" + option), s.whenMissing);
    // Lists and plain texts accept any value, so their rows have no malformed sample.
    if (!s.malformed.empty()) {
      write("velmo.ini", section + s.key + ": " + s.malformed + "\n");
      Context context(root_);
      EXPECT_EQ(messageOf([&] { s.read(context); }), "Couldn't parse option " + s.malformed);
    }
  }
}

// "C#" finds the section [c#]. A language without a section of its own, such as "simplec++", has
// no test command and raises no error.
TEST_F(WorkspaceSettingsTest, LanguageSectionsAreLookedUpInLowerCase) {
  write("velmo.ini", "[c#]\nbuild_and_run_tests: make all\nevaluates_tests: no\n");
  Context context(root_);
  EXPECT_EQ(getBuildAndRunTests(context, "C#"), "make all");
  EXPECT_FALSE(getEvaluatesTests(context, "C#"));
  EXPECT_EQ(getBuildAndRunTests(context, "simplec++"), std::nullopt);
}

// A missing clang_options is an error that names the section and key, unlike the settings in the
// table.
TEST_F(WorkspaceSettingsTest, ClangOptionsHaveNoDefault) {
  write("velmo.ini", "[cpp]\nkeep_macros: X\n");
  Context context(root_);
  ConfigError error = commandErrorOf([&] { getClangOptions(context); });
  EXPECT_EQ(error.kind, ConfigErrorKind::NoOption);
  EXPECT_EQ(error.location, "get (cpp/clang_options)");

  write("velmo.ini", "[cpp]\nclang_options: -target,\n      x86_64-linux,\n      -I\n");
  // The first context still holds the old velmo.ini, so the new text needs a new one.
  Context fresh(root_);
  EXPECT_EQ(getClangOptions(fresh), (std::vector<std::string>{"-target", "x86_64-linux", "-I"}));
}

// %(velmoRoot)s is replaced when the value is read, although velmo.ini defines no such option.
TEST_F(WorkspaceSettingsTest, AValueMayReferToTheWorkspaceRoot) {
  write("velmo.ini", "[c++]\nbuild_and_run_tests: make -C %(velmoRoot)s\n");
  Context context(root_);
  EXPECT_EQ(getBuildAndRunTests(context, "c++"), "make -C " + root_.string());
}

}  // namespace
}  // namespace velmo::config
