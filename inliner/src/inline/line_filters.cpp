#include "inline/line_filters.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "clang/Basic/LangOptions.h"
#include "clang/Basic/TokenKinds.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/Token.h"

namespace velmo::internal {

namespace {

bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isStringOrCharLiteral(clang::tok::TokenKind kind) {
  return clang::tok::isStringLiteral(kind) ||
         kind == clang::tok::char_constant ||
         kind == clang::tok::wide_char_constant ||
         kind == clang::tok::utf8_char_constant ||
         kind == clang::tok::utf16_char_constant ||
         kind == clang::tok::utf32_char_constant;
}

/// The offsets of the lines of a text that begin inside a string or
/// character literal (a raw string's later lines, or those after a line
/// splice in a literal), in order: such a line is the literal's text, never a
/// directive or a blank line. The raw lexer reads the text as the newest
/// standard does, so raw strings and digit separators are known; an
/// unterminated literal is no literal and protects nothing.
std::vector<std::size_t> linesInsideLiterals(std::string_view text) {
  std::vector<std::size_t> lines;
  if (text.find('\n') == std::string_view::npos)
    return lines;
  // The lexer reads up to a terminating null character.
  const std::string buffer(text);
  clang::LangOptions options;
  options.CPlusPlus = options.CPlusPlus11 = options.CPlusPlus14 = true;
  options.CPlusPlus17 = options.CPlusPlus20 = true;
  options.LineComment = options.Digraphs = options.Bool = true;
  clang::Lexer lexer(clang::SourceLocation(), options, buffer.c_str(),
                     buffer.c_str(), buffer.c_str() + buffer.size());
  clang::Token token;
  for (lexer.LexFromRawLexer(token); token.isNot(clang::tok::eof);
       lexer.LexFromRawLexer(token)) {
    if (!isStringOrCharLiteral(token.getKind()))
      continue;
    const std::size_t end =
        static_cast<std::size_t>(lexer.getBufferLocation() - buffer.c_str());
    const std::size_t begin = end - token.getLength();
    for (std::size_t newline = text.find('\n', begin);
         newline != std::string_view::npos && newline + 1 < end;
         newline = text.find('\n', newline + 1))
      lines.push_back(newline + 1);
  }
  return lines;
}

/// Tells, for the line starts of a text in increasing order, whether the
/// line begins inside a literal.
class LiteralLines {
public:
  explicit LiteralLines(std::string_view text)
      : lines(linesInsideLiterals(text)) {}

  bool contains(std::size_t lineStart) {
    while (next < lines.size() && lines[next] < lineStart)
      ++next;
    return next < lines.size() && lines[next] == lineStart;
  }

private:
  std::vector<std::size_t> lines;
  std::size_t next = 0;
};

// Calls handle(line, inLiteral) for each line of text, without its "\n";
// inLiteral tells that the line begins inside a string or character literal.
template <typename Handler>
void forEachLine(std::string_view text, Handler handle) {
  LiteralLines literals(text);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const bool inLiteral = literals.contains(start);
    if (end == std::string_view::npos) {
      handle(text.substr(start), inLiteral);
      return;
    }
    handle(text.substr(start, end - start), inLiteral);
    start = end + 1;
  }
}

bool isPragmaOnce(std::string_view line) {
  std::string squeezed;
  std::copy_if(line.begin(), line.end(), std::back_inserter(squeezed),
               [](char c) { return !isLineBlank(c); });
  return squeezed == "#pragmaonce";
}

} // namespace

std::string dropPragmaOnceLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  forEachLine(text, [&](std::string_view line, bool inLiteral) {
    if (!inLiteral && isPragmaOnce(line))
      return;
    out.append(line);
    out += '\n';
  });
  return out;
}

MarkedText dropPragmaOnceLines(const MarkedText &marked) {
  MarkedText out;
  out.text.reserve(marked.text.size() + 1);
  std::string_view text = marked.text;
  LiteralLines literals(text);
  auto marker = marked.markers.begin();
  // Moves the markers before `end` of the plain text to out, `start` being
  // where the current line begins in both texts.
  auto moveMarkers = [&](std::size_t end, std::size_t start,
                         std::size_t outStart, bool kept) {
    for (; marker != marked.markers.end() && marker->offset < end; ++marker)
      out.markers.push_back(
          {kept ? outStart + (marker->offset - start) : outStart,
           marker->text});
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next =
        end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const bool kept = literals.contains(start) || !isPragmaOnce(line);
    const std::size_t outStart = out.text.size();
    moveMarkers(next, start, outStart, kept);
    if (kept) {
      out.text.append(line);
      out.text += '\n';
    } else {
      // An empty line in its place keeps the next lines' numbers.
      out.markers.push_back({outStart, "\n"});
    }
    start = next;
  }
  for (; marker != marked.markers.end(); ++marker)
    out.markers.push_back({out.text.size(), marker->text});
  return out;
}

std::string limitEmptyLines(std::string_view text,
                            int maxConsequentEmptyLines) {
  long limit = maxConsequentEmptyLines < 0 ? INT_MAX : maxConsequentEmptyLines;
  long blankRun = 0;
  bool anyWritten = false;
  std::string out;
  out.reserve(text.size() + 1);
  forEachLine(text, [&](std::string_view line, bool inLiteral) {
    bool blank =
        !inLiteral && std::all_of(line.begin(), line.end(), isLineBlank);
    if (!blank) {
      blankRun = 0;
    } else if (++blankRun > limit || !anyWritten) {
      return;
    }
    out.append(line);
    out += '\n';
    anyWritten = true;
  });
  return out;
}

} // namespace velmo::internal
