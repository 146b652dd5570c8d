// parseIniText: a line stage that classifies every line of the text (and
// reports malformed lines), then a token stage that attaches continuation
// lines to their options, then the merge into the start value.
#include <optional>
#include <utility>
#include <vector>

#include "velmo/config/ini_config.h"
#include "velmo/config/ini_syntax_error.h"
#include "velmo/types/unicode.h"
#include "velmo/util/escaped_text.h"

namespace velmo::config {
namespace {

constexpr std::string_view kSource = "(string)";

enum class TokenKind { Section, Option, Continuation };

// One classified line. Comment and empty lines yield no token, and the order of the tokens is what
// ties options to their section.
struct Token {
  TokenKind kind;
  std::string name;
  /// The option's value; for a continuation line its text from the first
  /// non-blank character to the line end.
  std::string value;
  /// Where the next line starts: the end of the line including its line end.
  std::size_t nextLine = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isCommentStart(char c) { return c == '#' || c == ';'; }

// Line ends are trimmed along with blanks; text made of nothing else gives an empty string.
std::string trimIni(std::string_view text) {
  const auto isTrimmed = [](char c) { return isBlank(c) || isLineEnd(c); };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

ConfigError parseError(std::string_view text, std::size_t offset, std::string_view unexpected,
                       const std::vector<std::string>& expected, std::string location) {
  return ConfigError{
      ConfigErrorKind::ParseError,
      detail::syntaxErrorText(kSource, detail::positionAt(text, offset), unexpected, expected),
      std::move(location)};
}

ConfigError lexerError(std::string_view text, std::size_t offset, std::string_view unexpected,
                       const std::vector<std::string>& expected) {
  return parseError(text, offset, unexpected, expected, "lexer");
}

// The unexpected item at a place where a line may end: the end of the text,
// or the character in double quotes.
std::string unexpectedDoubleQuoted(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return std::string(detail::kEndOfInput);
  return detail::doubleQuotedCharAt(text, offset);
}

// Classifies each line by itself with no memory of earlier ones, so it cannot tell whether a
// continuation line has an option to extend; groupTokens decides that. The text is held as a view
// and must outlive the lexer.
class LineLexer {
 public:
  explicit LineLexer(std::string_view text) : text_(text) {}

  Result<std::vector<Token>, ConfigError> run() {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    // Each round moves forward: next lies past the line end, or at the end of the text for a last
    // line without one. The first malformed line ends the run, and the tokens gathered so far are
    // dropped.
    while (pos < text_.size()) {
      const std::size_t end = lineEnd(pos);
      const std::size_t next = nextLine(end);
      std::optional<ConfigError> error = readLine(pos, end, next, tokens);
      if (error) return unexpected(std::move(*error));
      pos = next;
    }
    return tokens;
  }

 private:
  std::size_t lineEnd(std::size_t pos) const {
    while (pos < text_.size() && !isLineEnd(text_[pos])) ++pos;
    return pos;
  }

  // For "a\r\nb" the line ends at 1 and the next one starts at 3. A CR alone ends a line too.
  std::size_t nextLine(std::size_t end) const {
    if (end >= text_.size()) return text_.size();
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') return end + 2;
    return end + 1;
  }

  // The order of the tests decides the kind of line. Comments are recognised first, indented or
  // not; "[" opens a section only in the first column, so an indented "[x]" is a continuation
  // line, and so is an indented "a = 1".
  std::optional<ConfigError> readLine(std::size_t pos, std::size_t end, std::size_t next,
                                      std::vector<Token>& tokens) const {
    std::size_t firstNonBlank = pos;
    while (firstNonBlank < end && isBlank(text_[firstNonBlank])) ++firstNonBlank;
    if (firstNonBlank < end && isCommentStart(text_[firstNonBlank])) return std::nullopt;
    if (firstNonBlank == end) return std::nullopt;  // empty line
    if (text_[pos] == '[') return readSectionHeader(pos, end, next, tokens);
    if (firstNonBlank > pos) {
      tokens.push_back({TokenKind::Continuation, "",
                        std::string(text_.substr(firstNonBlank, end - firstNonBlank)), next});
      return std::nullopt;
    }
    // Together with the blank test above, this ensures that an option name is not empty.
    if (text_[pos] == ':' || text_[pos] == '=') {
      return lexerError(text_, pos, detail::singleQuotedCharAt(text_, pos),
                        {"end of input", "whitespace", "start of comment", "empty line",
                         "start of section", "key/value option"});
    }
    // The first ":" or "=" splits the line, so "a = b:c" gives the name "a" and the value "b:c".
    // Without a separator the whole line is the name and the value stays empty. A ";" or "#"
    // further along starts no comment here; it stays part of the text.
    std::size_t separator = pos;
    while (separator < end && text_[separator] != ':' && text_[separator] != '=') ++separator;
    Token token{TokenKind::Option, trimIni(text_.substr(pos, separator - pos)), "", next};
    if (separator < end) token.value = trimIni(text_.substr(separator + 1, end - separator - 1));
    tokens.push_back(std::move(token));
    return std::nullopt;
  }

  std::optional<ConfigError> readSectionHeader(std::size_t pos, std::size_t end, std::size_t next,
                                               std::vector<Token>& tokens) const {
    const std::size_t nameStart = pos + 1;
    if (nameStart == end || text_[nameStart] == ']')
      return lexerError(text_, nameStart, unexpectedDoubleQuoted(text_, nameStart), {});
    std::size_t nameEnd = nameStart;
    while (nameEnd < end && text_[nameEnd] != ']') ++nameEnd;
    if (nameEnd == end)
      return lexerError(text_, nameEnd, unexpectedDoubleQuoted(text_, nameEnd), {"\"]\""});
    const std::size_t afterBracket = nameEnd + 1;
    // This test looks right behind the bracket, the one below at the first character after blanks.
    // "[a]x" and "[a] x" both fail, with different lists of expected items, while "[a] ; x"
    // passes.
    if (afterBracket < end && !isBlank(text_[afterBracket]) &&
        !isCommentStart(text_[afterBracket])) {
      return lexerError(text_, afterBracket, detail::singleQuotedCharAt(text_, afterBracket),
                        {"whitespace", "start of comment", "empty line"});
    }
    std::size_t rest = afterBracket;
    while (rest < end && isBlank(text_[rest])) ++rest;
    if (rest < end && !isCommentStart(text_[rest])) {
      return lexerError(text_, rest, detail::singleQuotedCharAt(text_, rest),
                        {"whitespace", "start of comment", "end of input", "End of line"});
    }
    // A name of blanks only stays as read: trimmed to nothing it would be
    // written as "[]", which no reader accepts.
    std::string_view asRead = text_.substr(nameStart, nameEnd - nameStart);
    std::string name = trimIni(asRead);
    if (name.empty()) name = std::string(asRead);
    tokens.push_back({TokenKind::Section, std::move(name), "", next});
    return std::nullopt;
  }

  std::string_view text_;
};

using OptionList = std::vector<std::pair<std::string, std::string>>;
using SectionList = std::vector<std::pair<std::string, OptionList>>;

// Keeps sections and options in text order, repeated ones included; parseIniText settles the
// duplicates.
Result<SectionList, ConfigError> groupTokens(std::string_view text,
                                             const std::vector<Token>& tokens) {
  SectionList sections;
  // Both pointers reach into vectors that may move their elements when they grow, so after each
  // append the affected pointer has to be taken anew or reset before it is used.
  OptionList* current = nullptr;
  std::string* lastValue = nullptr;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case TokenKind::Section:
        sections.emplace_back(token.name, OptionList{});
        current = &sections.back().second;
        // A continuation line may not follow a header directly: with no option to extend, it ends
        // in the parser error below.
        lastValue = nullptr;
        break;
      case TokenKind::Option:
        if (current == nullptr) {
          // Options before the first header belong to DEFAULT.
          sections.emplace_back("DEFAULT", OptionList{});
          current = &sections.back().second;
        }
        current->emplace_back(token.name, token.value);
        lastValue = &current->back().second;
        break;
      case TokenKind::Continuation:
        if (lastValue == nullptr) {
          // The error is placed where the line after the continuation starts, and the item repeats
          // that place: for " x\n" both use offset 3. The quoted text still has its trailing
          // blanks, which are trimmed only when a line is joined to a value.
          const std::string where =
              detail::positionText(kSource, detail::positionAt(text, token.nextLine));
          const std::string item =
              "(" + where + ",EXTENSIONLINE " + util::quoteText(token.value) + ")";
          return unexpected(parseError(text, token.nextLine, item, {"end of input"}, "parser"));
        }
        *lastValue += '\n';
        *lastValue += trimIni(token.value);
        break;
    }
  }
  return sections;
}

}  // namespace

// The whole text is classified before any grouping, so a malformed line near the end is reported
// in preference to a stray continuation line near the start.
Result<IniConfig, ConfigError> parseIniText(const IniConfig& start, std::string_view text) {
  Result<std::vector<Token>, ConfigError> tokens = LineLexer(text).run();
  if (!tokens) return unexpected(tokens.error());
  Result<SectionList, ConfigError> sections = groupTokens(text, *tokens);
  if (!sections) return unexpected(sections.error());

  IniConfig result;
  // A new IniConfig already holds an empty DEFAULT; once cleared, the result has just the sections
  // that the text or the start value brings.
  result.sections.clear();
  for (auto& [name, options] : *sections) {
    // A repeated section replaces the earlier one; a repeated option keeps the last value.
    IniConfig::Options merged;
    for (auto& [key, value] : options) merged[key] = std::move(value);
    result.sections[name] = std::move(merged);
  }
  for (const auto& [name, options] : start.sections) {
    IniConfig::Options& target = result.sections[name];
    // emplace leaves an existing entry alone, so the text wins: if the start value has language
    // "cpp" and the text "java", the result is "java". Options that the text lacks are filled in,
    // even within a section it does contain.
    for (const auto& [key, value] : options) target.emplace(types::toLowerSimple(key), value);
  }
  result.defaultFallback = start.defaultFallback;
  result.expansionDepth = start.expansionDepth;
  return result;
}

}  // namespace velmo::config
