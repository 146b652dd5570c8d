/*
 * Renders the program help and the help of each sub-command from the real command table, then
 * looks for the table's texts in the result. Searches for texts that may wrap run on a copy with
 * collapsed blanks, while the checks of the opening lines and of the line width use the raw
 * output, where line breaks matter.
 */
#include "velmo/cli/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "velmo/cli/command_table.h"

namespace velmo::cli {
namespace {

// Wrapping may break a text at any blank; compare with blanks and line breaks collapsed.
std::string collapsed(std::string_view text) {
  // A blank is only remembered here and written once another character follows. Runs therefore
  // shrink to one space, and leading and trailing blanks vanish: "  a \n b " becomes "a b".
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

void expectLinesFit(const std::string& help) {
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Only a single word too long for any line may pass the margin.
    if (line.size() <= 80) continue;
    // The indentation is cut off first, since its blanks would otherwise count as places where the
    // line could have been broken.
    std::string trimmed = line.substr(line.find_first_not_of(' '));
    EXPECT_EQ(trimmed.find(' '), std::string::npos) << line;
  }
}

TEST(ProgramHelp, HasHeaderDescriptionAndEveryCommandInOrder) {
  const ProgramDefinition& program = commandLineInfo();
  std::string help = programHelp(program);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("Velmo -- programming competitions tool\n\nUsage: velmo COMMAND\n", 0), 0u)
      << help;
  std::string flat = collapsed(help);
  EXPECT_NE(flat.find("Additional help is available with 'velmo -h' or 'velmo COMMAND -h'"),
            std::string::npos);
  // Each search starts where the previous command was found, so a command listed too early is
  // missed and the test fails. Name and description are searched together because a bare name such
  // as "test" also occurs in the description of "make".
  std::size_t last = 0;
  for (const CommandDefinition& command : program.commands) {
    std::size_t at = flat.find(
        collapsed(std::string(command.name) + " " + std::string(command.description)), last);
    ASSERT_NE(at, std::string::npos) << command.name;
    last = at;
  }
  expectLinesFit(help);
}

TEST(CommandHelp, ShowsUsageDescriptionAndEveryHelpTextWithoutTheHeader) {
  const ProgramDefinition& program = commandLineInfo();
  for (const CommandDefinition& command : program.commands) {
    std::string help = commandHelp(program, command);
    std::string flat = collapsed(help);
    EXPECT_EQ(help.rfind("Usage: velmo " + std::string(command.name), 0), 0u) << help;
    EXPECT_EQ(help.find("Velmo -- programming"), std::string::npos);
    EXPECT_NE(flat.find(collapsed(command.description)), std::string::npos) << command.name;
    for (const ArgumentDefinition& argument : command.arguments)
      EXPECT_NE(
          flat.find(collapsed(std::string(argument.metavar) + " " + std::string(argument.help))),
          std::string::npos)
          << command.name << " " << argument.metavar;
    for (const OptionDefinition& option : command.options)
      EXPECT_NE(flat.find(collapsed(option.help)), std::string::npos) << option.longName;
    // The option lists of the table hold no help option, so this line has to come from the help
    // renderer itself.
    EXPECT_NE(flat.find("-h,--help Show this help text"), std::string::npos);
    expectLinesFit(help);
  }
}

TEST(CommandHelp, ProblemShowsItsOptionsAndTheTypeDefault) {
  const ProgramDefinition& program = commandLineInfo();
  // Relies on "problem" being the second table entry; the assertion below stops the test if the
  // order changes.
  const CommandDefinition& problem = program.commands[1];
  ASSERT_EQ(problem.name, "problem");
  std::string flat = collapsed(commandHelp(program, problem));
  // The usage text is 104 characters long and so has to wrap at the 80 column margin, which is why
  // it is searched in the collapsed form.
  EXPECT_NE(flat.find("Usage: velmo problem URL-OR-NAME [-t|--type PROBLEM-TYPE] [-l|--lang LANG] "
                      "[-f|--from-file PATH-TO-FILE]"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("This option is ignored when parsing an existing problem. (default: "
                      "\"file,stdin,stdout\")"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("-f,--from-file PATH-TO-FILE Instead of downloading"), std::string::npos);
}

}  // namespace
}  // namespace velmo::cli
