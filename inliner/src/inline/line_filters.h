// The line-level clean-ups of the builder's pipeline. Both split a text into
// lines at each "\n" (a last line without one still counts, a final "\n"
// starts no extra line) and end every line they keep with "\n". A line that
// begins inside a string or character literal (the later lines of a raw
// string) is the literal's text: it stays as it is and counts as no blank
// line.
#pragma once

#include <string>
#include <string_view>

#include "inline/line_markers.h"

namespace velmo::internal {

/// Drops every line that reads "#pragma once" once its spaces, tabs and
/// carriage returns are taken out; other lines stay as they were.
std::string dropPragmaOnceLines(std::string_view text);

/// The same over a marked text: a marker keeps its place in a kept line and
/// moves to where a dropped line was, and a marker holding an empty line
/// takes the dropped line's place, so the lines after it keep their numbers.
MarkedText dropPragmaOnceLines(const MarkedText &marked);

/// Drops leading blank lines (only spaces, tabs, carriage returns) and cuts
/// every other run of blank lines to its first maxConsequentEmptyLines lines;
/// a negative limit means no limit.
std::string limitEmptyLines(std::string_view text, int maxConsequentEmptyLines);

} // namespace velmo::internal
