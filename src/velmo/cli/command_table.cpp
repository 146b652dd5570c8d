/*
 * Describes the command line as constant data: what each sub-command accepts and which operation
 * it runs. The parser reads the argument and option arrays to check and store the user's words,
 * the help text prints the same arrays, and the chosen row's entry is then called with the stored
 * values. An entry has two slots, exactly one of them set: the first runs through runInWorkspace
 * with a Context, the second gets the root path instead. Names and indexes used in the entries
 * must agree with the arrays further down, as the compiler does not compare them.
 */
#include "velmo/cli/command_table.h"

#include <iostream>

#include "velmo/commands/archive_command.h"
#include "velmo/commands/checkout_command.h"
#include "velmo/commands/contest_command.h"
#include "velmo/commands/eval_tests_command.h"
#include "velmo/commands/http_server_command.h"
#include "velmo/commands/init.h"
#include "velmo/commands/lang_command.h"
#include "velmo/commands/make_command.h"
#include "velmo/commands/problem_command.h"
#include "velmo/commands/queries.h"
#include "velmo/commands/test_command.h"
#include "velmo/commands/update_tests_command.h"

namespace velmo::cli {
namespace {

using commands::CommandArguments;
using commands::CommandEntry;
using config::Context;

// Each row binds the parsed values to its operation's own parameters, so the
// option and argument names live in this file only.
constexpr CommandEntry initEntry{[](Context& context, const CommandArguments& arguments) {
                                   // The string must equal the long name in kInitOptions: the
                                   // parser stores a switch under its full long name, even when
                                   // the user typed a shorter prefix such as --cpp.
                                   commands::initWorkspace(
                                       context, arguments.hasSwitch("cpp-use-system-headers"));
                                 },
                                 nullptr};
// The extension server takes the root itself and runs outside the runner.
constexpr CommandEntry httpServerEntry{
    nullptr, [](const std::filesystem::path& root, const CommandArguments&) {
      // A CommandError from this call does not pass through runInWorkspace; runParsed catches it,
      // prints it and returns kExitFailure. The runner's recording of the executable path is
      // skipped as well.
      commands::runHttpServer(root, std::cin);
    }};
constexpr CommandEntry printRootEntry{
    [](Context& context, const CommandArguments&) { commands::printRoot(context); }, nullptr};
constexpr CommandEntry getoptEntry{[](Context& context, const CommandArguments& arguments) {
                                     // Indexes 0 and 1 follow the order of kSectionKeyArguments.
                                     // Both exist here, because the parser answers a missing or
                                     // surplus positional with a usage error before any entry
                                     // runs.
                                     commands::getopt(context, arguments.positional(0),
                                                      arguments.positional(1));
                                   },
                                   nullptr};
constexpr CommandEntry getstateEntry{[](Context& context, const CommandArguments& arguments) {
                                       commands::getstate(context, arguments.positional(0),
                                                          arguments.positional(1));
                                     },
                                     nullptr};
constexpr CommandEntry probgetoptEntry{[](Context& context, const CommandArguments& arguments) {
                                         // PROBLEM comes first in kProblemSectionKeyArguments, so
                                         // section and key sit at 1 and 2, one higher than for
                                         // getopt.
                                         commands::probgetopt(context, arguments.positional(0),
                                                              arguments.positional(1),
                                                              arguments.positional(2));
                                       },
                                       nullptr};
constexpr CommandEntry probgetstateEntry{[](Context& context, const CommandArguments& arguments) {
                                           commands::probgetstate(context, arguments.positional(0),
                                                                  arguments.positional(1),
                                                                  arguments.positional(2));
                                         },
                                         nullptr};
constexpr CommandEntry problemEntry{[](Context& context, const CommandArguments& arguments) {
                                      // The parser already stores the default of type when the
                                      // user leaves it out, so value_or matters only for arguments
                                      // built some other way; keep its text equal to the one in
                                      // kProblemOptions. The options lang and from-file have no
                                      // default and stay absent when not given.
                                      commands::parseProblem(
                                          context, arguments.positional(0),
                                          arguments.option("type").value_or("file,stdin,stdout"),
                                          arguments.option("lang"), arguments.option("from-file"));
                                    },
                                    nullptr};
constexpr CommandEntry contestEntry{[](Context& context, const CommandArguments& arguments) {
                                      commands::parseContest(context, arguments.positional(0));
                                    },
                                    nullptr};
constexpr CommandEntry checkoutEntry{[](Context& context, const CommandArguments& arguments) {
                                       commands::checkoutProblem(context, arguments.positional(0),
                                                                 arguments.option("lang"));
                                     },
                                     nullptr};
constexpr CommandEntry langEntry{[](Context& context, const CommandArguments& arguments) {
                                   commands::langCommand(context, arguments.positional(0));
                                 },
                                 nullptr};
constexpr CommandEntry archiveEntry{[](Context& context, const CommandArguments& arguments) {
                                      commands::archiveProblem(context, arguments.positional(0));
                                    },
                                    nullptr};

// Help texts shared by more than one sub-command.
constexpr std::string_view kLangHelp = "Programming language to switch to";
constexpr std::string_view kProblemIdHelp = "Problem ID (matches problem directory)";
constexpr std::string_view kProblemNameHelp = "Problem name";
constexpr std::string_view kSectionHelp = "Section name";
constexpr std::string_view kKeyHelp = "Key name";

// Shared by problem and checkout. The last two fields are the default text and hasDefault: with
// false, the empty text is neither stored by the parser nor shown in the help, so an omitted
// option differs from an empty value.
constexpr OptionDefinition kLangOption{'l', "lang", "LANG", kLangHelp, "", false};

// The empty metavar makes this a switch, which refuses an attached value.
constexpr OptionDefinition kInitOptions[] = {
    {'\0', "cpp-use-system-headers", "",
     "Use system headers for C++ code inliner, instead of builtin MinGW headers", "", false},
};

constexpr ArgumentDefinition kProblemArguments[] = {
    {"URL-OR-NAME", "Either problem URL to parse or problem name to create from scratch"},
};
// The adjacent literals join into one string, so a piece that continues in the next must end with
// the separating space. The help breaks lines at spaces only, which keeps a type such as
// 'file,stdin,stdout' whole.
constexpr OptionDefinition kProblemOptions[] = {
    {'t', "type", "PROBLEM-TYPE",
     "Problem type, e.g.: "
     "'topcoder,ClassName,methodName:returnType,param1:type1,param2:type2', "
     "'file,stdin,stdout' or 'file,input.txt,output.txt'. Topcoder types are: int, long, double, "
     "String, vint, vlong, vdouble, vString. This option is ignored when parsing an existing "
     "problem.",
     "file,stdin,stdout", true},
    kLangOption,
    {'f', "from-file", "PATH-TO-FILE",
     "Instead of downloading web page containing the description of the problem, read it from "
     "file",
     "", false},
};

constexpr ArgumentDefinition kContestArguments[] = {{"URL", "Contest URL"}};
constexpr ArgumentDefinition kProblemIdArguments[] = {{"PROBLEM", kProblemIdHelp}};
constexpr OptionDefinition kCheckoutOptions[] = {kLangOption};
constexpr ArgumentDefinition kLangArguments[] = {
    {"LANG", "Programming language of the solution (cpp, csharp)"},
};
// The length of the list is also the number of words the parser demands: given just a section, it
// reports "Missing: KEY".
constexpr ArgumentDefinition kSectionKeyArguments[] = {
    {"SECTION", kSectionHelp},
    {"KEY", kKeyHelp},
};
constexpr ArgumentDefinition kProblemSectionKeyArguments[] = {
    {"PROBLEM", kProblemNameHelp},
    {"SECTION", kSectionHelp},
    {"KEY", kKeyHelp},
};

// The arguments and options are spans over the constant arrays above, and {} gives an empty span.
// Names are matched whole and with case, so httpServer must be typed exactly like that. The name
// init is also compared in runParsed, which runs it where no workspace exists yet; renamed here
// alone, it would demand an existing one.
constexpr CommandDefinition kCommands[] = {
    {"init", "Initialize velmo directory", {}, kInitOptions, initEntry},
    {"problem", "Parse a problem or create an empty problem", kProblemArguments, kProblemOptions,
     problemEntry},
    {"contest", "Parse an online contest", kContestArguments, {}, contestEntry},
    {"make",
     "Prepare submission file and update test list",
     {},
     {},
     {commands::makeCommand, nullptr}},
    {"test", "Run tests and generate test report", {}, {}, {commands::testCommand, nullptr}},
    {"checkout", "Switch to a different problem", kProblemIdArguments, kCheckoutOptions,
     checkoutEntry},
    {"lang", "Generate scaffold solution", kLangArguments, {}, langEntry},
    {"archive", "Move problem to the archive", kProblemIdArguments, {}, archiveEntry},
    {"httpServer", "Run HTTP server for CHelper browser extension", {}, {}, httpServerEntry},
    {"getopt", "(Internal) print config option", kSectionKeyArguments, {}, getoptEntry},
    {"getstate", "(Internal) print velmo state", kSectionKeyArguments, {}, getstateEntry},
    {"probgetopt",
     "(Internal) print problem config option",
     kProblemSectionKeyArguments,
     {},
     probgetoptEntry},
    {"probgetstate",
     "(Internal) print problem state",
     kProblemSectionKeyArguments,
     {},
     probgetstateEntry},
    {"update_tests",
     "(Internal) Update test list and status",
     {},
     {},
     {commands::updateTestsCommand, nullptr}},
    {"eval_tests",
     "(Internal) Generate test report",
     {},
     {},
     {commands::evalTestsCommand, nullptr}},
    {"printRoot", "(Internal) Show velmo root directory", {}, {}, printRootEntry},
};

// The description is wrapped to the help's width, while the header and footer are printed as they
// stand and must fit on a line by themselves.
constexpr ProgramDefinition kProgram{
    "velmo",
    "Velmo -- programming competitions tool",
    "Additional help is available with 'velmo -h' or 'velmo COMMAND -h'",
    // There is no project web page; the README is what a user can read.
    "A walk-through: README.md in the source tree of velmo",
    kCommands,
};

}  // namespace

// The constant has static storage, so the parser and ParsedCommand can hold pointers into it for
// the whole run.
const ProgramDefinition& commandLineInfo() { return kProgram; }

}  // namespace velmo::cli
