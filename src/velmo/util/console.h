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
/// Writes "velmo: <text>" and a line feed to standard error, after what
/// standard output holds: how a failure outside the command's error channel
/// is reported. Never throws.
void putFailureLn(std::string_view text) noexcept;

}  // namespace velmo::util
