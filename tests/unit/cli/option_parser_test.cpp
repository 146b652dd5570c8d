/*
 * Feeds word lists to parseCommandLine() and checks which of its three outcomes comes back: a
 * parsed command, a help request or a usage error. One parameterized suite covers each outcome
 * with the real command table, and a small table at the end covers long options that share a
 * prefix. Expected help texts are produced by programHelp() and commandHelp(), so these cases
 * check that the right level's help is chosen, not how it is worded.
 */
#include "velmo/cli/option_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "velmo/cli/command_table.h"
#include "velmo/cli/help_text.h"

namespace velmo::cli {
namespace {

using Words = std::vector<std::string>;

// Returns a reference into the given program, which has to outlive it. An unknown name throws, so
// a mistyped test case fails with that name instead of comparing against the wrong help.
const CommandDefinition& commandNamed(const ProgramDefinition& program, std::string_view name) {
  for (const CommandDefinition& command : program.commands)
    if (command.name == name) return command;
  throw std::logic_error("no command " + std::string(name));
}

// The words are the command line without the program name. Expected options are keyed by their
// full long name, however they were typed, and include defaults that the words don't mention.
// Options without a value are expected in the switches instead.
struct AcceptedCase {
  Words words;
  std::string command;
  Words positionals;
  // The comparator is part of a map's type, and two maps compare with == only if their types
  // agree, so it has to match the one in the parsed arguments.
  std::map<std::string, std::string, std::less<>> options;
  std::set<std::string, std::less<>> switches;
};

class AcceptedCommandLine : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, YieldsTheCommandWithItsValues) {
  const AcceptedCase& c = GetParam();
  // The outcome is kept in a local variable because the pointer taken from it below points into
  // it.
  ParseOutcome outcome = parseCommandLine(commandLineInfo(), c.words);
  const auto* parsed = std::get_if<ParsedCommand>(&outcome);
  // Stops before the pointer is used, and prints the usage error or the word "help" to show which
  // other outcome came back.
  ASSERT_NE(parsed, nullptr) << (std::holds_alternative<UsageError>(outcome)
                                     ? std::get<UsageError>(outcome).message
                                     : "help");
  // The result names the command twice, through the pointer to its table entry and as text in the
  // arguments; both have to agree.
  EXPECT_EQ(parsed->command->name, c.command);
  EXPECT_EQ(parsed->arguments.command, c.command);
  EXPECT_EQ(parsed->arguments.positionals, c.positionals);
  EXPECT_EQ(parsed->arguments.options, c.options);
  EXPECT_EQ(parsed->arguments.switches, c.switches);
}

// Expected for "problem" whenever no type is given. The other options have no default, so
// "checkout P" is expected to yield an empty option map.
const std::string kDefaultType = "file,stdin,stdout";

// A value may follow as the next word, be attached to the short name as in "-ttopcoder,C,m:int",
// or follow an equals sign: "--ty=a,b" resolves to "type" with the value "a,b". Options may stand
// before or after the positionals. After "--" the word "-X" is a positional, and so are a lone "-"
// and an empty word. "lang nosuch" is accepted because the parser doesn't check whether a language
// exists.
INSTANTIATE_TEST_SUITE_P(
    CommandTable, AcceptedCommandLine,
    testing::Values(
        AcceptedCase{{"problem", "NAME"}, "problem", {"NAME"}, {{"type", kDefaultType}}, {}},
        AcceptedCase{{"problem", "NAME", "-t", "topcoder,C,m:int"},
                     "problem",
                     {"NAME"},
                     {{"type", "topcoder,C,m:int"}},
                     {}},
        AcceptedCase{{"problem", "-ttopcoder,C,m:int", "NAME"},
                     "problem",
                     {"NAME"},
                     {{"type", "topcoder,C,m:int"}},
                     {}},
        AcceptedCase{{"problem", "NAME", "--ty=a,b"}, "problem", {"NAME"}, {{"type", "a,b"}}, {}},
        AcceptedCase{{"problem", "X", "--from", "f.html"},
                     "problem",
                     {"X"},
                     {{"type", kDefaultType}, {"from-file", "f.html"}},
                     {}},
        AcceptedCase{{"problem", "X", "-f", "f.html", "-l", "c#", "--type", "file,in,out"},
                     "problem",
                     {"X"},
                     {{"type", "file,in,out"}, {"from-file", "f.html"}, {"lang", "c#"}},
                     {}},
        // A value is taken as given, even when it looks like an option.
        AcceptedCase{{"problem", "X", "--lang", "--type"},
                     "problem",
                     {"X"},
                     {{"type", kDefaultType}, {"lang", "--type"}},
                     {}},
        AcceptedCase{{"problem", "--", "-X"}, "problem", {"-X"}, {{"type", kDefaultType}}, {}},
        AcceptedCase{{"checkout", "P", "--lang", "cpp"}, "checkout", {"P"}, {{"lang", "cpp"}}, {}},
        AcceptedCase{{"checkout", "--lang", "cpp", "P"}, "checkout", {"P"}, {{"lang", "cpp"}}, {}},
        AcceptedCase{{"checkout", "P"}, "checkout", {"P"}, {}, {}},
        AcceptedCase{{"init"}, "init", {}, {}, {}},
        AcceptedCase{{"init", "--cpp"}, "init", {}, {}, {"cpp-use-system-headers"}},
        AcceptedCase{
            {"init", "--cpp-use-system-headers"}, "init", {}, {}, {"cpp-use-system-headers"}},
        AcceptedCase{{"lang", "nosuch"}, "lang", {"nosuch"}, {}, {}},
        AcceptedCase{{"getopt", "core", "language"}, "getopt", {"core", "language"}, {}, {}},
        AcceptedCase{{"getopt", "-", ""}, "getopt", {"-", ""}, {}, {}},
        AcceptedCase{{"probgetstate", "p", "problem", "language"},
                     "probgetstate",
                     {"p", "problem", "language"},
                     {},
                     {}},
        AcceptedCase{{"httpServer"}, "httpServer", {}, {}, {}},
        AcceptedCase{{"update_tests"}, "update_tests", {}, {}, {}},
        AcceptedCase{{"printRoot"}, "printRoot", {}, {}, {}}));

struct HelpCase {
  Words words;
  std::string command;  // empty for the top level
};

class HelpRequestLine : public testing::TestWithParam<HelpCase> {};

// The complete text is compared, so a request answered with another level's help fails even if
// both texts share most lines.
TEST_P(HelpRequestLine, GivesTheHelpOfItsLevel) {
  const HelpCase& c = GetParam();
  const ProgramDefinition& program = commandLineInfo();
  ParseOutcome outcome = parseCommandLine(program, c.words);
  const auto* help = std::get_if<HelpRequest>(&outcome);
  ASSERT_NE(help, nullptr);
  if (c.command.empty()) {
    EXPECT_EQ(help->text, programHelp(program));
  } else {
    EXPECT_EQ(help->text, commandHelp(program, commandNamed(program, c.command)));
  }
}

// The position of the help option decides the level: "-h problem" asks before the sub-command is
// read and gets the program help, while "problem -h" gets the help of "problem". Abbreviations
// work on both levels, as "--he" and "--h" show.
INSTANTIATE_TEST_SUITE_P(CommandTable, HelpRequestLine,
                         testing::Values(HelpCase{{"-h"}, ""}, HelpCase{{"--help"}, ""},
                                         HelpCase{{"--he"}, ""}, HelpCase{{"-h", "problem"}, ""},
                                         HelpCase{{"problem", "-h"}, "problem"},
                                         HelpCase{{"problem", "X", "--help"}, "problem"},
                                         // Help wins over missing arguments.
                                         HelpCase{{"getopt", "-h"}, "getopt"},
                                         HelpCase{{"probgetopt", "p", "--h"}, "probgetopt"}));

struct ErrorCase {
  Words words;
  std::string message;
  std::string command;  // whose help follows; empty for the top level
};

class RejectedCommandLine : public testing::TestWithParam<ErrorCase> {};

// Besides the message, the error carries the help of the level at which parsing stopped, so both
// are compared in full.
TEST_P(RejectedCommandLine, GivesTheMessageAndTheHelpOfItsLevel) {
  const ErrorCase& c = GetParam();
  const ProgramDefinition& program = commandLineInfo();
  ParseOutcome outcome = parseCommandLine(program, c.words);
  const auto* error = std::get_if<UsageError>(&outcome);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, c.message);
  if (c.command.empty()) {
    EXPECT_EQ(error->help, programHelp(program));
  } else {
    EXPECT_EQ(error->help, commandHelp(program, commandNamed(program, c.command)));
  }
}

// Messages name an option by its full long name even when it was shortened: "--from" without a
// value complains about "--from-file", and "--cpp=yes" about "--cpp-use-system-headers". The
// missing arguments are listed together, so "getopt core" lacks KEY while a bare "probgetopt"
// lacks PROBLEM, SECTION and KEY. Repetition is judged by option and not by spelling, so "-l c
// --lang d" is an error and the last value doesn't win. An option is known only to its own
// command, which is why "make" rejects "--lang".
INSTANTIATE_TEST_SUITE_P(
    CommandTable, RejectedCommandLine,
    testing::Values(
        ErrorCase{{}, "Missing: COMMAND", ""},
        ErrorCase{{"nosuch"}, "Invalid argument `nosuch'", ""},
        // Sub-command names are exact, not prefixes.
        ErrorCase{{"prob"}, "Invalid argument `prob'", ""},
        ErrorCase{{"printroot"}, "Invalid argument `printroot'", ""},
        ErrorCase{{"--bogus"}, "Invalid option `--bogus'", ""},
        ErrorCase{{"-x", "init"}, "Invalid option `-x'", ""},
        ErrorCase{{"--help=1"}, "Option `--help' takes no value", ""},
        ErrorCase{{"getopt", "core"}, "Missing: KEY", "getopt"},
        ErrorCase{{"probgetopt"}, "Missing: PROBLEM SECTION KEY", "probgetopt"},
        ErrorCase{{"lang"}, "Missing: LANG", "lang"},
        ErrorCase{{"printRoot", "extra"}, "Invalid argument `extra'", "printRoot"},
        ErrorCase{{"getopt", "a", "b", "c"}, "Invalid argument `c'", "getopt"},
        ErrorCase{{"problem", "X", "--bogus"}, "Invalid option `--bogus'", "problem"},
        ErrorCase{{"problem", "X", "-x"}, "Invalid option `-x'", "problem"},
        ErrorCase{{"make", "--lang", "cpp"}, "Invalid option `--lang'", "make"},
        ErrorCase{{"problem", "X", "-t"}, "The option `--type' expects an argument.", "problem"},
        ErrorCase{
            {"problem", "X", "--from"}, "The option `--from-file' expects an argument.", "problem"},
        ErrorCase{
            {"init", "--cpp=yes"}, "Option `--cpp-use-system-headers' takes no value", "init"},
        ErrorCase{{"checkout", "P", "-l", "c", "--lang", "d"},
                  "Option `--lang' given more than once",
                  "checkout"},
        // An error before a help request wins, as the words are read in order.
        ErrorCase{{"problem", "--bogus", "-h"}, "Invalid option `--bogus'", "problem"}));

// The real table has no two long options with a common prefix; a small one does.
constexpr OptionDefinition kCloseOptions[] = {
    {'\0', "force", "", "", "", false},
    {'\0', "from-file", "FILE", "", "", false},
    {'\0', "from", "FILE", "", "", false},
};
// The handler entry stays empty, which is enough here because the command is only parsed and not
// run.
constexpr CommandDefinition kCloseCommands[] = {{"run", "Run", {}, kCloseOptions, {}}};
constexpr ProgramDefinition kCloseProgram{"tool", "", "", "", kCloseCommands};

// "--f" starts all three long names, and the message lists them in table order, not sorted.
// "--from" starts both "from-file" and "from", but equals the second. As "from-file" comes first
// in the table, taking the first name that matches the prefix would pick the wrong option. "--fo"
// fits "force" alone.
TEST(OptionPrefix, AnAmbiguousPrefixIsRejectedAndAnExactNameWins) {
  ParseOutcome ambiguous = parseCommandLine(kCloseProgram, {"run", "--f"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(ambiguous));
  EXPECT_EQ(std::get<UsageError>(ambiguous).message,
            "Option `--f' is ambiguous (could be --force, --from-file, --from)");

  ParseOutcome exact = parseCommandLine(kCloseProgram, {"run", "--from", "x"});
  ASSERT_TRUE(std::holds_alternative<ParsedCommand>(exact));
  EXPECT_EQ(std::get<ParsedCommand>(exact).arguments.option("from"), "x");

  ParseOutcome unique = parseCommandLine(kCloseProgram, {"run", "--fo"});
  ASSERT_TRUE(std::holds_alternative<ParsedCommand>(unique));
  // "force" has an empty metavariable and is expected among the switches, while "from" above is
  // read back as an option with a value.
  EXPECT_TRUE(std::get<ParsedCommand>(unique).arguments.hasSwitch("force"));
}

}  // namespace
}  // namespace velmo::cli
