// A read-only ZIP reader over bytes held in memory, and extraction of its
// entries into a directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/types/result.h"

namespace velmo::util {

/// One entry of the central directory. Its data points into the archive's bytes.
struct ZipEntry {
  enum class Method { Stored, Deflated };

  /// Relative path with "/" separators; a name ending in "/" is a directory.
  std::string name;
  Method method = Method::Stored;
  std::string_view compressedData;
  std::uint32_t crc32 = 0;
  std::uint32_t uncompressedSize = 0;
  /// The entry's DOS date and time, read as local time.
  std::time_t modificationTime = 0;
  /// The Unix mode in the upper half of the external attributes; 0 when the
  /// entry was not made on Unix or records none.
  std::uint32_t unixMode = 0;

  bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

/// A parsed archive. It refers to the bytes it was parsed from, which must
/// outlive it; nothing is copied.
class ZipArchive {
 public:
  /// Parses the central directory. Refuses ZIP64, multi-disk and encrypted
  /// archives, methods other than stored and deflate, and entry names that are
  /// empty, absolute, hold a backslash, or hold an empty, "." or ".." component.
  static Result<ZipArchive> parse(std::string_view bytes);
  /// The entries would point into a string about to be destroyed.
  static Result<ZipArchive> parse(std::string&& bytes) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }

  /// The entry's uncompressed bytes, checked against its size and CRC-32.
  static Result<std::string> read(const ZipEntry& entry);

  /// Writes every entry below root, in archive order, creating missing
  /// directories and replacing existing files. An existing symbolic link in an
  /// entry's place is replaced, never followed. Each file gets the entry's
  /// modification time and its permission bits (when it has any), whatever the
  /// umask. Throws IoError on the first failure; what was written stays.
  void extractTo(const std::filesystem::path& root) const;

 private:
  explicit ZipArchive(std::vector<ZipEntry> entries) : entries_(std::move(entries)) {}

  std::vector<ZipEntry> entries_;
};

}  // namespace velmo::util
