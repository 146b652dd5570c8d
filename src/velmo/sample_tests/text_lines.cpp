#include "velmo/sample_tests/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "velmo/types/unicode.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::sample_tests::detail {

namespace {

// Large enough that reading costs few system calls, small enough that two
// files at once stay far below the memory a test run may take.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

// The position of the first byte that does not decode; ASCII, the bulk of any
// output, is passed over eight bytes at a time.
std::optional<std::size_t> firstInvalidByte(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      pos += 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    if (pos == text.size()) break;
    const types::DecodedChar c = types::decodeUtf8At(text, pos);
    if (!c.valid) return pos;
    pos += c.length;
  }
  return std::nullopt;
}

struct OpenFile {
  util::FileDescriptor fd;
  std::size_t size = 0;
};

// Opens without blocking on a named pipe and refuses anything but a regular file.
OpenFile openRegularFile(const std::filesystem::path& path) {
  util::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) util::throwIoError(util::pathToText(path), "open", errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) util::throwIoError(util::pathToText(path), "stat", errno);
  if (S_ISDIR(status.st_mode)) util::throwIoError(util::pathToText(path), "read", EISDIR);
  if (!S_ISREG(status.st_mode)) {
    throw util::IoError(util::pathToText(path) + ": read: not a regular file");
  }
  return {std::move(fd), static_cast<std::size_t>(status.st_size)};
}

// Appends up to `room` bytes; 0 at the end of the file.
std::size_t readSome(int fd, char* into, std::size_t room, const std::filesystem::path& path) {
  for (;;) {
    ssize_t got = ::read(fd, into, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) util::throwIoError(util::pathToText(path), "read", errno);
  }
}

std::string describeInvalidByte(unsigned char byte, std::size_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "byte 0x%02X at offset %zu", static_cast<unsigned>(byte),
                offset);
  return text;
}

}  // namespace

Result<std::string> readDecodedText(const std::filesystem::path& path) {
  OpenFile file = openRegularFile(path);
  std::string text;
  // One byte more than the size, so that the end shows without a second read.
  text.resize(file.size + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    std::size_t got = readSome(file.fd.get(), text.data() + used, text.size() - used, path);
    if (got == 0) break;
    used += got;
  }
  text.resize(used);
  if (std::optional<std::size_t> invalid = firstInvalidByte(text)) {
    return unexpected(describeInvalidByte(static_cast<unsigned char>(text[*invalid]), *invalid));
  }
  return text;
}

bool MemoryLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  return true;
}

FileLines::FileLines(const std::filesystem::path& path) : path_(path) {
  OpenFile file = openRegularFile(path);
  fd_ = std::move(file.fd);
  // Small files, the common case of many tests, get a buffer of their size.
  buffer_.resize(std::min(file.size + 1, kPieceSize));
}

// Keeps the unfinished line and reads more after it; false at the end of the file.
bool FileLines::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::size_t got = readSome(fd_.get(), buffer_.data() + end_, buffer_.size() - end_, path_);
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool FileLines::next(std::string_view& line) {
  if (decodeError_) return false;
  std::size_t searched = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (found != nullptr) {
      const auto stop = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      return take(stop, stop + 1, line);
    }
    const std::size_t unfinished = end_ - begin_;
    if (fill()) {
      searched = begin_ + unfinished;
      continue;
    }
    // The last line has no line feed after it.
    if (begin_ == end_) return false;
    return take(end_, end_, line);
  }
}

// The line [begin_, stop) once it is known to decode; the next one starts at resume.
bool FileLines::take(std::size_t stop, std::size_t resume, std::string_view& line) {
  line = std::string_view(buffer_.data() + begin_, stop - begin_);
  // A line feed never falls inside a UTF-8 sequence, so each line is checked
  // on its own.
  if (std::optional<std::size_t> invalid = firstInvalidByte(line)) {
    decodeError_ = describeInvalidByte(static_cast<unsigned char>(line[*invalid]),
                                       offset_ + begin_ + *invalid);
    return false;
  }
  begin_ = resume;
  return true;
}

void FileLines::drain() {
  std::string_view line;
  while (next(line)) {
  }
}

}  // namespace velmo::sample_tests::detail
