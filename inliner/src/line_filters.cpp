#include "line_filters.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace velmo::internal {

namespace {

bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Calls handle(line) for each line of text, without its "\n".
template <typename Handler>
void forEachLine(std::string_view text, Handler handle) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      handle(text);
      return;
    }
    handle(text.substr(0, end));
    text.remove_prefix(end + 1);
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
  forEachLine(text, [&](std::string_view line) {
    if (isPragmaOnce(line))
      return;
    out.append(line);
    out += '\n';
  });
  return out;
}

std::string limitEmptyLines(std::string_view text,
                            int maxConsequentEmptyLines) {
  // A negative maximum stands for no practical limit.
  long limit = maxConsequentEmptyLines < 0 ? INT_MAX : maxConsequentEmptyLines;
  long blankRun = 0;
  bool anyWritten = false;
  std::string out;
  out.reserve(text.size() + 1);
  forEachLine(text, [&](std::string_view line) {
    bool blank = std::all_of(line.begin(), line.end(), isLineBlank);
    // With a limit of 1, two blank lines in a row count 1 and 2, and the second goes. Before the
    // first written line blank ones go whatever the limit.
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
