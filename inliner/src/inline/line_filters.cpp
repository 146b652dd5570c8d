#include "inline/line_filters.h"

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

MarkedText dropPragmaOnceLines(const MarkedText &marked) {
  MarkedText out;
  out.text.reserve(marked.text.size() + 1);
  std::string_view text = marked.text;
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
    const bool kept = !isPragmaOnce(line);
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
  forEachLine(text, [&](std::string_view line) {
    bool blank = std::all_of(line.begin(), line.end(), isLineBlank);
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
