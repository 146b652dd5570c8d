/*
 * Turns the words after the program name into a ParsedCommand, a HelpRequest or a UsageError,
 * without printing anything. parseCommandLine handles the words before the sub-command, where help
 * is the only option, then hands the rest to a CommandParser, which is used for one parse. There
 * the helpers share next_, the read position, and stop_, the early result: a helper that returns
 * false has set stop_, and parse returns it at once. So the first help request or error from left
 * to right decides the outcome, and help works even while required arguments are missing.
 */
#include "velmo/cli/option_parser.h"

#include <optional>
#include <string_view>

#include "velmo/cli/help_text.h"

namespace velmo::cli {
namespace {

// Recognised by its address in takeOption, so the accepted lists must point to this object and not
// to a copy. The empty metavar makes it a switch.
constexpr OptionDefinition kHelpOption{'h', "help", "", "", "", false};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string backquoted(std::string_view word) {
  std::string text = "`";
  text += word;
  text += '\'';
  return text;
}

std::string longName(const OptionDefinition& option) {
  std::string name = "--";
  name += option.longName;
  return name;
}

// The options a level accepts: its own, then -h/--help.
std::vector<const OptionDefinition*> acceptedOptions(std::span<const OptionDefinition> options) {
  // Holds pointers into the caller's option table, which must outlive the result. The order is
  // also that of the names in an ambiguity message.
  std::vector<const OptionDefinition*> accepted;
  for (const OptionDefinition& option : options) accepted.push_back(&option);
  accepted.push_back(&kHelpOption);
  return accepted;
}

// When option is null, error holds the message to show.
struct LongMatch {
  const OptionDefinition* option = nullptr;
  std::string error;
};

// An exact name wins; otherwise the name must be the prefix of exactly one.
LongMatch matchLong(const std::vector<const OptionDefinition*>& accepted, std::string_view name,
                    std::string_view word) {
  std::vector<const OptionDefinition*> candidates;
  for (const OptionDefinition* option : accepted) {
    // Returning from inside the loop lets an exact name win over longer names already collected.
    // With options lang and label, --lan finds lang, while --la is ambiguous. An empty name, as in
    // --=x, matches nothing.
    if (option->longName == name) return {option, ""};
    if (!name.empty() && startsWith(option->longName, name)) candidates.push_back(option);
  }
  if (candidates.size() == 1) return {candidates.front(), ""};
  if (candidates.empty()) return {nullptr, "Invalid option " + backquoted(word)};
  std::string error = "Option " + backquoted(word) + " is ambiguous (could be ";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) error += ", ";
    error += longName(*candidates[i]);
  }
  error += ')';
  return {nullptr, error};
}

const OptionDefinition* matchShort(const std::vector<const OptionDefinition*>& accepted,
                                   char name) {
  for (const OptionDefinition* option : accepted)
    if (option->shortName == name) return option;
  return nullptr;
}

// Parses the words after the sub-command's name.
class CommandParser {
 public:
  CommandParser(const ProgramDefinition& program, const CommandDefinition& command)
      : program_(program), command_(command), accepted_(acceptedOptions(command.options)) {
    parsed_.command = &command;
    parsed_.arguments.command = std::string(command.name);
  }

  // Reads each word once, but takeOption may move next_ past a further word that is an option's
  // value. A lone "-" fails the size test and counts as a positional; after "--" every word does.
  ParseOutcome parse(const std::vector<std::string>& words, std::size_t first) {
    words_ = &words;
    next_ = first;
    bool optionsEnded = false;
    while (next_ < words.size()) {
      const std::string& word = words[next_++];
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && startsWith(word, "--")) {
        if (!parseLong(word)) return *stop_;
      } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
        if (!parseShortCluster(word)) return *stop_;
      } else if (parsed_.arguments.positionals.size() < command_.arguments.size()) {
        parsed_.arguments.positionals.push_back(word);
      } else {
        return usageError("Invalid argument " + backquoted(word));
      }
    }
    return finish();
  }

 private:
  bool parseLong(std::string_view word) {
    std::string_view body = word.substr(2);
    std::size_t equals = body.find('=');
    // Without '=' the position is npos and the name is the whole body. Only the first '=' splits:
    // --type=a=b gives the value a=b, and --type= gives an empty value, which differs from none
    // and does not take the next word.
    std::string_view name = body.substr(0, equals);
    LongMatch match = matchLong(accepted_, name, word.substr(0, 2 + name.size()));
    if (match.option == nullptr) return fail(match.error);
    if (equals == std::string_view::npos) return takeOption(*match.option, std::nullopt);
    if (!match.option->takesValue())
      return fail("Option " + backquoted(longName(*match.option)) + " takes no value");
    return takeOption(*match.option, std::string(body.substr(equals + 1)));
  }

  // "-tVALUE" gives -t its value; switches may be bundled ("-ab").
  bool parseShortCluster(std::string_view word) {
    for (std::size_t pos = 1; pos < word.size(); ++pos) {
      const OptionDefinition* option = matchShort(accepted_, word[pos]);
      if (option == nullptr)
        return fail("Invalid option " + backquoted(std::string("-") + word[pos]));
      // The first option that takes a value ends the cluster, since the remaining letters are its
      // value: -lcpp sets lang to cpp.
      if (option->takesValue()) {
        if (pos + 1 < word.size()) return takeOption(*option, std::string(word.substr(pos + 1)));
        return takeOption(*option, std::nullopt);
      }
      if (!takeOption(*option, std::nullopt)) return false;
    }
    return true;
  }

  // Records one occurrence; a value option without an attached value takes the next word.
  bool takeOption(const OptionDefinition& option, std::optional<std::string> value) {
    if (&option == &kHelpOption) {
      stop_ = HelpRequest{commandHelp(program_, command_)};
      return false;
    }
    std::string name(option.longName);
    // Short, long and abbreviated spellings share one key, the full long name, so -l cpp --lang
    // csharp is refused.
    if (parsed_.arguments.options.count(name) > 0 || parsed_.arguments.switches.count(name) > 0)
      return fail("Option " + backquoted(longName(option)) + " given more than once");
    if (!option.takesValue()) {
      parsed_.arguments.switches.insert(name);
      return true;
    }
    if (!value) {
      if (next_ >= words_->size())
        return fail("The option " + backquoted(longName(option)) + " expects an argument.");
      // The next word is taken whatever it looks like: --lang --type stores "--type" as the
      // language.
      value = (*words_)[next_++];
    }
    parsed_.arguments.options.emplace(std::move(name), std::move(*value));
    return true;
  }

  ParseOutcome finish() {
    std::size_t given = parsed_.arguments.positionals.size();
    if (given < command_.arguments.size()) {
      std::string message = "Missing:";
      for (std::size_t i = given; i < command_.arguments.size(); ++i) {
        message += ' ';
        message += command_.arguments[i].metavar;
      }
      return usageError(message);
    }
    // Defaults come last, so the duplicate check in takeOption sees only what the user gave.
    // emplace leaves an existing key alone, so a given value is kept.
    for (const OptionDefinition& option : command_.options) {
      if (option.takesValue() && option.hasDefault)
        parsed_.arguments.options.emplace(std::string(option.longName),
                                          std::string(option.defaultValue));
    }
    // Moves the result out, which leaves the parser unfit for a second parse.
    return std::move(parsed_);
  }

  // The constant false lets a bool helper record the error and stop in one return statement.
  bool fail(std::string message) {
    stop_ = usageError(std::move(message));
    return false;
  }

  UsageError usageError(std::string message) const {
    return UsageError{std::move(message), commandHelp(program_, command_)};
  }

  const ProgramDefinition& program_;
  const CommandDefinition& command_;
  std::vector<const OptionDefinition*> accepted_;
  const std::vector<std::string>* words_ = nullptr;
  std::size_t next_ = 0;
  ParsedCommand parsed_;
  std::optional<ParseOutcome> stop_;
};

const CommandDefinition* findCommand(const ProgramDefinition& program, std::string_view name) {
  for (const CommandDefinition& command : program.commands)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

ParseOutcome parseCommandLine(const ProgramDefinition& program,
                              const std::vector<std::string>& arguments) {
  // Contains just the help option, so any long option that matches below is a request for help,
  // including a prefix such as --he.
  const std::vector<const OptionDefinition*> topOptions = acceptedOptions({});
  auto topError = [&](std::string message) -> ParseOutcome {
    return UsageError{std::move(message), programHelp(program)};
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && startsWith(word, "--")) {
      std::string_view body = std::string_view(word).substr(2);
      std::size_t equals = body.find('=');
      LongMatch match =
          matchLong(topOptions, body.substr(0, equals),
                    std::string_view(word).substr(0, 2 + body.substr(0, equals).size()));
      if (match.option == nullptr) return topError(match.error);
      if (equals != std::string_view::npos)
        return topError("Option " + backquoted(longName(*match.option)) + " takes no value");
      return HelpRequest{programHelp(program)};
    }
    if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      // Only the first letter counts at this level, so -hx also shows the help.
      if (word[1] == 'h') return HelpRequest{programHelp(program)};
      return topError("Invalid option " + backquoted(word.substr(0, 2)));
    }
    const CommandDefinition* command = findCommand(program, word);
    if (command == nullptr) return topError("Invalid argument " + backquoted(word));
    // The sub-command's parser starts its own "--" handling: in "-- problem -h" the -h is still an
    // option.
    return CommandParser(program, *command).parse(arguments, i + 1);
  }
  // Reached when there are no words at all or nothing but "--".
  return topError("Missing: COMMAND");
}

}  // namespace velmo::cli
