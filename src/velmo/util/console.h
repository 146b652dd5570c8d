// Console output: every message of the tool goes to standard output.
#pragma once

#include <string_view>

namespace velmo::util {

/// Writes the text and a line feed to standard output, at once (flushed).
/// A failed write throws IoError "<stdout>: write: ...".
void putTextLn(std::string_view text);

/// Flushes standard output; a write that failed, now or before, throws
/// IoError "<stdout>: write: ...".
void flushStandardOutput();

}  // namespace velmo::util
