/*
 * Lays out the help of the whole program or of one sub-command as plain text. Both public
 * functions append to a single string, and descriptions, table rows and non-empty usage lists all
 * go through appendWrapped, which breaks lines between words. Columns are counted in bytes and not
 * read back from the string, so a caller must pass the column where the string currently ends.
 */
#include "velmo/cli/help_text.h"

#include <string_view>
#include <vector>

namespace velmo::cli {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kIndent = 2;
// Items up to this length share their line with the help text; longer ones
// push the text to the next line, so every text starts in the same column.
constexpr std::size_t kItemWidth = 24;
// 2 + 24 + 1 = 27: an item of the full 24 characters still has one space before its text.
constexpr std::size_t kTextColumn = kIndent + kItemWidth + 1;

// The views point into text, which must outlive them. Leading, trailing and repeated spaces give
// no empty words.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Appends the words to out, which ends in column `column`; a word that would
// pass the right margin starts a new line indented by `indent`. A word longer
// than a whole line is kept in one piece.
void appendWrapped(std::string& out, std::size_t column, std::size_t indent,
                   const std::vector<std::string>& words) {
  bool lineHasWord = false;
  for (const std::string& word : words) {
    std::size_t needed = word.size() + (lineHasWord ? 1 : 0);
    // In the usage of problem the list starts in column 21. URL-OR-NAME, [-t|--type PROBLEM-TYPE]
    // and [-l|--lang LANG] bring it to 74; [-f|--from-file PATH-TO-FILE] needs 30 more, and 104 >
    // 80 moves it to the next line.
    if (lineHasWord && column + needed > kWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineHasWord = false;
      // The word now opens a line, so the space counted before it is dropped.
      needed = word.size();
    }
    if (lineHasWord) out += ' ';
    out += word;
    column += needed;
    lineHasWord = true;
  }
  out += '\n';
}

std::vector<std::string> asStrings(const std::vector<std::string_view>& words) {
  return {words.begin(), words.end()};
}

void appendRow(std::string& out, std::string_view item, std::string_view text) {
  out.append(kIndent, ' ');
  out += item;
  // --cpp-use-system-headers is exactly 24 long and keeps its text on the same line;
  // -f,--from-file PATH-TO-FILE is 27 long and pushes it down.
  if (item.size() <= kItemWidth) {
    out.append(kTextColumn - kIndent - item.size(), ' ');
  } else {
    out += '\n';
    out.append(kTextColumn, ' ');
  }
  appendWrapped(out, kTextColumn, kTextColumn, asStrings(splitWords(text)));
}

void appendDescription(std::string& out, std::string_view description) {
  out.append(kIndent, ' ');
  appendWrapped(out, kIndent, kIndent, asStrings(splitWords(description)));
}

// "-s<separator>--long METAVAR": the short name only when there is one, the
// metavariable only when the option takes a value.
std::string optionSpelling(const OptionDefinition& option, char separator) {
  std::string spelling;
  if (option.shortName != '\0') {
    spelling += '-';
    spelling += option.shortName;
    spelling += separator;
  }
  spelling += "--";
  spelling += option.longName;
  if (option.takesValue()) {
    spelling += ' ';
    spelling += option.metavar;
  }
  return spelling;
}

std::string optionItem(const OptionDefinition& option) { return optionSpelling(option, ','); }

std::string optionUsage(const OptionDefinition& option) {
  std::string usage = "[";
  // The spelling stays one element of the usage list, so the space before its metavar is never a
  // place to break the line.
  usage += optionSpelling(option, '|');
  usage += ']';
  return usage;
}

std::string optionHelp(const OptionDefinition& option) {
  std::string help(option.help);
  if (option.hasDefault) {
    if (!help.empty()) help += ' ';
    help += "(default: \"";
    help += option.defaultValue;
    help += "\")";
  }
  return help;
}

// Used for display; the parser recognises help through its own constant, so the names in both must
// agree.
constexpr OptionDefinition kHelpOption{'h', "help", "", "Show this help text", "", false};

}  // namespace

std::string programHelp(const ProgramDefinition& program) {
  std::string out;
  if (!program.header.empty()) {
    out += program.header;
    out += "\n\n";
  }
  out += "Usage: ";
  out += program.name;
  out += " COMMAND\n\n";
  appendDescription(out, program.description);
  out += "\nAvailable options:\n";
  appendRow(out, optionItem(kHelpOption), kHelpOption.help);
  out += "\nAvailable commands:\n";
  for (const CommandDefinition& command : program.commands)
    appendRow(out, command.name, command.description);
  if (!program.footer.empty()) {
    out += '\n';
    out += program.footer;
    out += '\n';
  }
  return out;
}

std::string commandHelp(const ProgramDefinition& program, const CommandDefinition& command) {
  std::string prefix = "Usage: ";
  prefix += program.name;
  prefix += ' ';
  prefix += command.name;
  std::vector<std::string> usage;
  for (const ArgumentDefinition& argument : command.arguments) usage.emplace_back(argument.metavar);
  for (const OptionDefinition& option : command.options) usage.push_back(optionUsage(option));

  std::string out = prefix;
  // A command without arguments and options, such as make, ends its usage line right after the
  // name.
  if (usage.empty()) {
    out += '\n';
  } else {
    out += ' ';
    appendWrapped(out, prefix.size() + 1, prefix.size() + 1, usage);
  }
  out += '\n';
  appendDescription(out, command.description);
  out += "\nAvailable options:\n";
  for (const ArgumentDefinition& argument : command.arguments)
    appendRow(out, argument.metavar, argument.help);
  for (const OptionDefinition& option : command.options)
    appendRow(out, optionItem(option), optionHelp(option));
  appendRow(out, optionItem(kHelpOption), kHelpOption.help);
  return out;
}

}  // namespace velmo::cli
