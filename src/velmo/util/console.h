// Console output: every message of the tool goes to standard output.
#pragma once

#include <string>
#include <string_view>

namespace velmo::util {

/// Writes the text and a line feed to standard output, at once (flushed).
/// A failed write throws IoError "<stdout>: write: ...".
void putTextLn(std::string_view text);

/// While one is alive, putTextLn on its thread keeps the lines instead of
/// writing them. A command whose lines report work that is only done at its
/// end (a checkout is made when its state is written) says them after it: a
/// reader that goes away at the first line (`| head -1`) then ends the
/// process only once the work is done.
class HeldOutput {
 public:
  HeldOutput();
  /// Writes what is still held, as far as standard output takes it; never
  /// throws. On a failure the lines come before its message.
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  /// Stops holding and writes the held lines as putTextLn would.
  void release();
  /// Stops holding and drops the held lines unwritten.
  void discard();

 private:
  friend void putTextLn(std::string_view text);

  std::string lines_;
  HeldOutput* outer_;
  bool holding_ = true;
};

/// Flushes standard output; a write that failed, now or before, throws
/// IoError "<stdout>: write: ...".
void flushStandardOutput();
/// Writes "velmo: <text>" and a line feed to standard error, after what
/// standard output holds: how a failure outside the command's error channel
/// is reported. Never throws.
void putFailureLn(std::string_view text) noexcept;

}  // namespace velmo::util
