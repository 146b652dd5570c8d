// Internal to the sample-tests library: the lines of an output as the
// comparison walks them, from memory or read from a file in pieces, so that
// outputs of any size are compared in a bounded amount of memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "velmo/sample_tests/white_space_scan.h"
#include "velmo/types/result.h"
#include "velmo/util/file_descriptor.h"

namespace velmo::sample_tests::detail {

/// The whole file when it is UTF-8, else "byte 0xNN at offset N" naming the
/// first byte that is not. Opening as FileLines does.
Result<std::string> readDecodedText(const std::filesystem::path& path);

/// The lines of a text held in memory, split at line feeds only; a final line
/// feed adds no empty line.
class MemoryLines {
 public:
  explicit MemoryLines(std::string_view text) : text_(text) {}

  bool next(std::string_view& line);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

/// The lines of a file, read a piece at a time and checked to be UTF-8 as
/// they are read. Only the current line is held (a line longer than the piece
/// size is held whole). An undecodable line ends the lines early and is kept
/// as decodeError().
class FileLines {
 public:
  /// Opens the file without blocking on a named pipe; anything but a regular
  /// file, or a file that cannot be opened, throws util::IoError.
  explicit FileLines(const std::filesystem::path& path);

  /// The next line; the view stays valid until the next call. Read failures
  /// throw util::IoError.
  bool next(std::string_view& line);

  /// Reads and checks what is left, so that decodeError() covers the whole file.
  void drain();

  /// "byte 0xNN at offset N" for the first byte that is not UTF-8, if any.
  const std::optional<std::string>& decodeError() const { return decodeError_; }

 private:
  bool fill();
  bool take(std::size_t stop, std::size_t resume, std::string_view& line);

  std::filesystem::path path_;
  util::FileDescriptor fd_;
  std::string buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  /// File offset of buffer_[0].
  std::size_t offset_ = 0;
  bool atEnd_ = false;
  std::optional<std::string> decodeError_;
};

/// The lines of the text stripped of white space at both ends: blank lines
/// before the first and after the last line with a word are left out; blank
/// lines between them are handed out empty. The last blank lines are only
/// known to be last at the end, so they are counted, not held.
template <typename RawLines>
class StrippedLines {
 public:
  explicit StrippedLines(RawLines raw) : raw_(std::move(raw)) {}

  bool next(std::string_view& line) {
    if (pendingBlanks_ > 0 && haveHeld_) {
      --pendingBlanks_;
      line = {};
      return true;
    }
    if (haveHeld_) {
      haveHeld_ = false;
      line = held_;
      return true;
    }
    std::string_view raw;
    while (raw_.next(raw)) {
      if (skipWhiteSpace(raw, 0) == raw.size()) {
        if (started_) ++pendingBlanks_;
        continue;
      }
      started_ = true;
      if (pendingBlanks_ == 0) {
        line = raw;
        return true;
      }
      held_ = raw;
      haveHeld_ = true;
      --pendingBlanks_;
      line = {};
      return true;
    }
    return false;
  }

  /// How many lines next() would still hand out; they are used up.
  std::size_t remaining() {
    std::size_t count = 0;
    std::string_view line;
    while (next(line)) ++count;
    return count;
  }

  RawLines& raw() { return raw_; }

 private:
  RawLines raw_;
  bool started_ = false;
  std::size_t pendingBlanks_ = 0;
  std::string_view held_;
  bool haveHeld_ = false;
};

}  // namespace velmo::sample_tests::detail
