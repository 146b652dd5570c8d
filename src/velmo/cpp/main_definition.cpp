/*
 * Decides from the text alone whether a source defines main, and picks the first such file of a
 * list. Comments and literals are blanked first, then one scan tracks the brace depth and judges
 * each word main at depth zero by its neighbours. Macros are not expanded, so the answer is a
 * heuristic.
 */
#include "velmo/cpp/main_definition.h"

#include <cctype>
#include <string>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

/// The text with comments and the bodies of string and character literals
/// replaced by blanks, so that only code is left to look at.
std::string codeOnly(std::string_view text) {
  std::string code(text);
  std::size_t i = 0;
  // Moves i along while blanking, so the main loop resumes right behind the blanked part. Line
  // feeds stay, and the text keeps its length.
  auto blankUntil = [&](std::size_t end) {
    for (; i < end && i < code.size(); ++i) {
      if (code[i] != '\n') code[i] = ' ';
    }
  };
  while (i < code.size()) {
    const char c = code[i];
    const char next = i + 1 < code.size() ? code[i + 1] : '\0';
    if (c == '/' && next == '/') {
      const std::size_t end = code.find('\n', i);
      blankUntil(end == std::string::npos ? code.size() : end);
    } else if (c == '/' && next == '*') {
      const std::size_t end = code.find("*/", i + 2);
      blankUntil(end == std::string::npos ? code.size() : end + 2);
    } else if (c == 'R' && next == '"' && (i == 0 || !isWordChar(code[i - 1]))) {
      const std::size_t open = code.find('(', i + 2);
      if (open == std::string::npos) return code.substr(0, i);
      // For R"ab(x)ab" the delimiter is ab, so the literal ends only at )ab" and quotes or
      // backslashes inside it have no effect.
      std::string close(1, ')');
      close.append(code, i + 2, open - i - 2);
      close += '"';
      const std::size_t end = code.find(close, open);
      blankUntil(end == std::string::npos ? code.size() : end + close.size());
    } else if ((c == '"' || c == '\'') && !(c == '\'' && i > 0 && isWordChar(code[i - 1]) &&
                                            std::isdigit(static_cast<unsigned char>(next)))) {
      // The digit separator in 1'000 does not get here: a single quote after a word character and
      // before a digit is taken as code.
      std::size_t end = i + 1;
      // A backslash takes the next character with it, so an escaped quote does not end the
      // literal. An unescaped line feed does, which keeps a stray quote, such as an apostrophe in
      // an #error line, from blanking the lines below.
      while (end < code.size() && code[end] != c && code[end] != '\n')
        end += code[end] == '\\' ? 2 : 1;
      blankUntil(end + 1);
    } else {
      ++i;
    }
  }
  return code;
}

std::size_t skipBlanks(const std::string& code, std::size_t i) {
  while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])) != 0) ++i;
  return i;
}

}  // namespace

bool definesMain(std::string_view text) {
  const std::string code = codeOnly(text);
  int depth = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') ++depth;
    // A surplus closing brace is ignored, so the depth never goes negative and the code after it
    // still counts as outside braces.
    if (c == '}' && depth > 0) --depth;
    if (depth != 0 || code.compare(i, 4, "main") != 0) continue;
    if ((i > 0 && isWordChar(code[i - 1])) || (i + 4 < code.size() && isWordChar(code[i + 4])))
      continue;
    std::size_t before = i;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])) != 0) --before;
    if (before > 0 && (code[before - 1] == ':' || code[before - 1] == '.')) continue;
    std::size_t at = skipBlanks(code, i + 4);
    if (at >= code.size() || code[at] != '(') continue;
    // Nested parentheses belong to the list: in main(int (*f)(int)) the count runs 1, 2, 1, 2, 1,
    // 0 and the scan stops at the last one.
    int parens = 0;
    for (; at < code.size(); ++at) {
      if (code[at] == '(') ++parens;
      if (code[at] == ')' && --parens == 0) break;
    }
    // What follows the list tells a definition from a declaration: after int main(); stands a
    // semicolon, so the search goes on.
    at = skipBlanks(code, at + 1);
    if (code.compare(at, 1, "{") == 0 || code.compare(at, 2, "->") == 0 ||
        (code.compare(at, 3, "try") == 0 && (at + 3 >= code.size() || !isWordChar(code[at + 3]))))
      return true;
  }
  return false;
}

std::optional<std::filesystem::path> findSourceDefiningMain(
    const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    try {
      // Only regular files are read: a pipe would block.
      const Result<std::string> text = util::readTextFile(file);
      if (text && definesMain(*text)) return file;
    } catch (const util::IoError&) {
      // An unreadable file explains nothing; the builder has reported it.
    }
  }
  return std::nullopt;
}

}  // namespace velmo::cpp
