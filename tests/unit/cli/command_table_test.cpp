/*
 * Checks the command table that commandLineInfo() returns against a hand-written copy, entry by
 * entry and in order. Arguments and options are first flattened to single strings in the notation
 * of the expected rows, so a changed flag, metavariable, help text or default shows up as a plain
 * string difference. The expected strings are spelled out here and not taken from the table, so an
 * intended change has to be made in both places.
 */
#include "velmo/cli/command_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::cli {
namespace {

// The command line is a contract with users and scripts: names, metavariables
// and help texts exactly as they are documented.
struct Row {
  std::string name;
  std::string description;
  std::vector<std::string> arguments;  // "METAVAR: help"
  std::vector<std::string> options;    // "-s/--long METAVAR: help"
};

// The test pairs rows with the table by index, so a new sub-command has to be inserted here at the
// same position as in the table.
std::vector<Row> expectedRows() {
  const std::string lang = "-l/--lang LANG: Programming language to switch to";
  const std::string problemId = "PROBLEM: Problem ID (matches problem directory)";
  const std::vector<std::string> sectionKey = {"SECTION: Section name", "KEY: Key name"};
  // The first entry reads "Problem name", while problemId above reads "Problem ID (matches problem
  // directory)". The two help texts differ on purpose of the comparison, so they can't share one
  // constant.
  const std::vector<std::string> problemSectionKey = {"PROBLEM: Problem name",
                                                      "SECTION: Section name", "KEY: Key name"};
  // The "[file,stdin,stdout]" at the end of the --type row is not help text: it is the suffix that
  // describe() adds for an option with a default.
  return {
      {"init",
       "Initialize velmo directory",
       {},
       {"--cpp-use-system-headers: Use system headers for C++ code inliner, instead of builtin "
        "MinGW headers"}},
      {"problem",
       "Parse a problem or create an empty problem",
       {"URL-OR-NAME: Either problem URL to parse or problem name to create from scratch"},
       {"-t/--type PROBLEM-TYPE: Problem type, e.g.: "
        "'topcoder,ClassName,methodName:returnType,param1:type1,param2:type2', "
        "'file,stdin,stdout' or 'file,input.txt,output.txt'. Topcoder types are: int, long, "
        "double, String, vint, vlong, vdouble, vString. This option is ignored when parsing an "
        "existing problem. [file,stdin,stdout]",
        lang,
        "-f/--from-file PATH-TO-FILE: Instead of downloading web page containing the description "
        "of the problem, read it from file"}},
      {"contest", "Parse an online contest", {"URL: Contest URL"}, {}},
      {"make", "Prepare submission file and update test list", {}, {}},
      {"test", "Run tests and generate test report", {}, {}},
      {"checkout", "Switch to a different problem", {problemId}, {lang}},
      {"lang",
       "Generate scaffold solution",
       {"LANG: Programming language of the solution (cpp, csharp)"},
       {}},
      {"archive", "Move problem to the archive", {problemId}, {}},
      {"httpServer", "Run HTTP server for CHelper browser extension", {}, {}},
      {"getopt", "(Internal) print config option", sectionKey, {}},
      {"getstate", "(Internal) print velmo state", sectionKey, {}},
      {"probgetopt", "(Internal) print problem config option", problemSectionKey, {}},
      {"probgetstate", "(Internal) print problem state", problemSectionKey, {}},
      {"update_tests", "(Internal) Update test list and status", {}, {}},
      {"eval_tests", "(Internal) Generate test report", {}, {}},
      {"printRoot", "(Internal) Show velmo root directory", {}, {}},
  };
}

// Builds the notation used in Row::options. Short name 'l', long name "lang" and metavariable
// "LANG" give "-l/--lang LANG: " and the help; a switch without a short name gives only
// "--cpp-use-system-headers: " and the help.
std::string describe(const OptionDefinition& option) {
  std::string text;
  // A NUL character marks an option without a short form. Appending it would put an invisible
  // character into the string and break the comparison.
  if (option.shortName != '\0') {
    text += '-';
    text += option.shortName;
    text += '/';
  }
  text += "--";
  text += option.longName;
  if (option.takesValue()) {
    text += ' ';
    text += option.metavar;
  }
  text += ": ";
  text += option.help;
  // The flag decides, not the text: an option whose default is the empty string would end in "
  // []", which tells it apart from one without a default.
  if (option.hasDefault) {
    text += " [";
    text += option.defaultValue;
    text += ']';
  }
  return text;
}

TEST(CommandTable, HoldsTheSixteenSubCommandsExactly) {
  const ProgramDefinition& program = commandLineInfo();
  EXPECT_EQ(program.name, "velmo");
  EXPECT_EQ(program.header, "Velmo -- programming competitions tool");
  EXPECT_EQ(program.description,
            "Additional help is available with 'velmo -h' or 'velmo COMMAND -h'");
  std::vector<Row> expected = expectedRows();
  // Has to stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(program.commands.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CommandDefinition& command = program.commands[i];
    const Row& row = expected[i];
    EXPECT_EQ(command.name, row.name);
    EXPECT_EQ(command.description, row.description) << row.name;
    std::vector<std::string> arguments;
    for (const ArgumentDefinition& argument : command.arguments)
      arguments.push_back(std::string(argument.metavar) + ": " + std::string(argument.help));
    EXPECT_EQ(arguments, row.arguments) << row.name;
    std::vector<std::string> options;
    for (const OptionDefinition& option : command.options) options.push_back(describe(option));
    EXPECT_EQ(options, row.options) << row.name;
    // Comparing the two null checks with != is an exclusive or: an entry with both handlers set
    // fails, and so does one with neither.
    EXPECT_TRUE((command.entry.action == nullptr) != (command.entry.direct == nullptr)) << row.name;
    // Only the extension server runs outside the runner (no write-back, no record).
    EXPECT_EQ(command.entry.direct != nullptr, row.name == "httpServer") << row.name;
  }
}

}  // namespace
}  // namespace velmo::cli
