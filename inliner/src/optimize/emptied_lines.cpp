#include "optimize/emptied_lines.h"

#include <algorithm>
#include <string>

namespace velmo::internal {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
         c == '\v';
}

/// One line of the result as it is built: the kept pieces of the text that
/// make it up, and what they and the removals inside it hold.
struct ResultLine {
  std::vector<CharRange> keptPieces;
  bool keepsText = false;
  bool lostText = false;

  void keep(std::size_t position, char c) {
    if (!keptPieces.empty() && keptPieces.back().second == position)
      ++keptPieces.back().second;
    else
      keptPieces.emplace_back(position, position + 1);
    keepsText = keepsText || !isBlank(c);
  }
};

/// Decides the lines of the result one after the other.
class LineFilter {
public:
  explicit LineFilter(std::vector<CharRange> &removals) : removals(removals) {}

  /// Ends the line: a line that a removal emptied goes, and so does a blank
  /// line that would repeat the blank line (or the start of the text) before
  /// the lines that went.
  void end(ResultLine &line) {
    const bool blank = !line.keepsText;
    const bool drop =
        blank && (line.lostText || (droppedSinceKept && lastKeptWasBlank));
    if (drop) {
      removals.insert(removals.end(), line.keptPieces.begin(),
                      line.keptPieces.end());
      droppedSinceKept = true;
    } else if (!line.keptPieces.empty()) {
      lastKeptWasBlank = blank;
      droppedSinceKept = false;
    }
    line = ResultLine();
  }

private:
  std::vector<CharRange> &removals;
  bool droppedSinceKept = false;
  bool lastKeptWasBlank = true;
};

} // namespace

std::vector<CharRange> mergeCharRanges(std::vector<CharRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<CharRange> merged;
  for (const CharRange &range : ranges) {
    if (range.first >= range.second)
      continue;
    if (!merged.empty() && range.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  return merged;
}

std::vector<CharRange> withEmptiedLines(std::string_view text,
                                        const std::vector<CharRange> &removed) {
  std::vector<CharRange> removals = mergeCharRanges(removed);
  const std::size_t removalCount = removals.size();
  LineFilter filter(removals);
  ResultLine line;
  std::size_t position = 0;
  for (std::size_t next = 0; position < text.size();) {
    if (next < removalCount && removals[next].first <= position) {
      const std::size_t end = std::min(removals[next].second, text.size());
      for (; position < end; ++position)
        line.lostText = line.lostText || !isBlank(text[position]);
      ++next;
      continue;
    }
    line.keep(position, text[position]);
    if (text[position] == '\n')
      filter.end(line);
    ++position;
  }
  filter.end(line);
  return mergeCharRanges(std::move(removals));
}

std::vector<CharRange>
withEmptiedLinesBeside(std::string_view text,
                       const std::vector<CharRange> &removed,
                       const std::vector<CharRange> &inserted) {
  const std::vector<CharRange> hidden = mergeCharRanges(inserted);
  if (hidden.empty())
    return withEmptiedLines(text, removed);
  // The text without the inserted ranges, and the offsets of its characters
  // in the whole text.
  std::string visible;
  std::vector<std::size_t> original;
  visible.reserve(text.size());
  original.reserve(text.size() + 1);
  std::size_t next = 0;
  for (const auto &[first, last] : hidden) {
    for (std::size_t i = next; i < first && i < text.size(); ++i) {
      visible.push_back(text[i]);
      original.push_back(i);
    }
    next = std::max(next, last);
  }
  for (std::size_t i = next; i < text.size(); ++i) {
    visible.push_back(text[i]);
    original.push_back(i);
  }
  original.push_back(text.size());
  // A whole-text offset to the visible text: the visible characters before it.
  auto toVisible = [&](std::size_t offset) {
    return static_cast<std::size_t>(
        std::lower_bound(original.begin(), original.end() - 1, offset) -
        original.begin());
  };
  std::vector<CharRange> visibleRemovals;
  for (const auto &[first, last] : removed) {
    const std::size_t from = toVisible(first), to = toVisible(last);
    if (from < to)
      visibleRemovals.emplace_back(from, to);
  }
  std::vector<CharRange> result = hidden;
  for (const auto &[first, last] : withEmptiedLines(visible, visibleRemovals))
    result.emplace_back(original[first],
                        last == 0 ? 0 : original[last - 1] + 1);
  return mergeCharRanges(std::move(result));
}

} // namespace velmo::internal
