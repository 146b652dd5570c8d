// The text side of applying removals: character ranges merged, and the lines
// that removals leave holding only blanks.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::internal {

/// Characters [first, second) of one buffer.
using CharRange = std::pair<std::size_t, std::size_t>;

/// The ranges sorted, with overlapping and touching ranges joined.
std::vector<CharRange> mergeCharRanges(std::vector<CharRange> ranges);

/// The merged removals from text, widened so that every line of the result
/// that a removal emptied goes as a whole, with its line break: a line of the
/// result that holds only blanks and lost some other character. A blank line
/// that would follow such lines right after another blank line (or at the
/// start of the text) goes too; other blank lines, and lines that keep any
/// other character, stay. A line break is removed only with the line it
/// ends, so two lines never join.
std::vector<CharRange> withEmptiedLines(std::string_view text,
                                        const std::vector<CharRange> &removed);

/// withEmptiedLines as if the inserted ranges (text the builder put into its
/// work file, never the user's) were not there, with those ranges removed
/// too: inserted text never changes which lines count as emptied.
std::vector<CharRange>
withEmptiedLinesBeside(std::string_view text,
                       const std::vector<CharRange> &removed,
                       const std::vector<CharRange> &inserted);

} // namespace velmo::internal
