/*
 * Parses a ZIP archive held in memory, inflates its entries and writes them below a directory.
 * Parsing starts from the end record, walks the central directory and checks bounds, names and
 * methods, so one bad entry rejects the archive before anything is extracted. Contents are checked
 * later, when an entry is read: its size and CRC-32 must match the central directory. Extraction
 * reads an entry completely before it touches the destination. Format errors are returned as a
 * Result, while extraction throws IoError.
 */
#include "velmo/util/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "velmo/util/file_descriptor.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

// Signatures as read32 gives them: the bytes 50 4b 03 04 read as 0x04034b50.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
// Sizes of the fixed parts only; names, extra fields and comments follow them with lengths of
// their own.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMaxCommentSize = 0xffff;
// Traditional and strong encryption.
constexpr std::uint16_t kEncryptionFlags = 0x0001 | 0x0040;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint8_t kUnixHost = 3;
// A 16- or 32-bit field at its maximum stands for a value kept in a ZIP64 record.
constexpr std::uint16_t kZip64Marker16 = 0xffff;
constexpr std::uint32_t kZip64Marker32 = 0xffffffff;

// Little-endian fields at offsets the caller has checked against the size.
std::uint16_t read16(std::string_view bytes, std::size_t offset) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset + i]));
  };
  return static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
}

std::uint32_t read32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(read16(bytes, offset)) |
         static_cast<std::uint32_t>(read16(bytes, offset + 2)) << 16;
}

Unexpected<std::string> invalid(const std::string& why) {
  return unexpected("Invalid ZIP archive: " + why);
}

// Names come from outside: every one must stay below the directory it is
// extracted into.
bool isSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  // A NUL would cut the C string given to open, so the file created would not be the one whose
  // name was checked.
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  // One trailing slash marks a directory and is dropped, so "a/b/" is checked as "a" and "b".
  // "a//" still fails, because its last component is then empty.
  if (name.back() == '/') name.remove_suffix(1);
  while (true) {
    std::size_t slash = name.find('/');
    std::string_view component = name.substr(0, slash);
    if (component.empty() || component == "." || component == "..") return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

// Unpacks the DOS fields as local time of the running machine. The year counts from 1980 and
// tm_year from 1900, hence the 80: date 0x5921 gives year 44, month 9, day 1, which is 1 September
// 2024. Seconds are stored halved, so odd ones are lost. Zero month or day fields are not refused;
// mktime normalizes them into an earlier date.
std::time_t dosTimeToTime(std::uint16_t date, std::uint16_t time) {
  std::tm local{};
  local.tm_year = ((date >> 9) & 0x7f) + 80;
  local.tm_mon = ((date >> 5) & 0x0f) - 1;
  local.tm_mday = date & 0x1f;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3f;
  local.tm_sec = (time & 0x1f) * 2;
  // Lets mktime work out whether daylight saving time applied on that date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The end-of-central-directory record: the last signature whose comment
// reaches exactly to the end of the bytes.
std::size_t findEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndRecordSize) return std::string_view::npos;
  std::size_t last = bytes.size() - kEndRecordSize;
  std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // Scans backwards from the last place a record fits, including first itself: with 1000 bytes the
  // first offset tried is 978. Comparing the comment length with the end of the bytes passes over
  // a signature that merely occurs inside the comment.
  for (std::size_t offset = last + 1; offset-- > first;) {
    if (read32(bytes, offset) == kEndRecordSignature &&
        offset + kEndRecordSize + read16(bytes, offset + 20) == bytes.size())
      return offset;
  }
  return std::string_view::npos;
}

// Replaces whatever file is at path (a symbolic link included, which is removed
// rather than followed) with the bytes.
void writeEntryFile(const std::filesystem::path& path, std::string_view bytes,
                    const ZipEntry& entry) {
  const std::string subject = pathToText(path);
  // Removing the name first leaves other hard links to the old file untouched, and lets O_EXCL
  // below insist on a file created by this call.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throwIoError(subject, "unlink", errno);
  FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) throwIoError(subject, "open", errno);
  writeAll(file.get(), bytes, path);
  // fchmod ignores the umask, which the mode given to open does not.
  if (entry.unixMode != 0 && ::fchmod(file.get(), entry.unixMode & 0777) != 0)
    throwIoError(subject, "chmod", errno);
  // Set after the data, since writing would move the modification time again. The same time serves
  // for access and modification.
  const timespec times[2] = {{entry.modificationTime, 0}, {entry.modificationTime, 0}};
  if (::futimens(file.get(), times) != 0) throwIoError(subject, "set times", errno);
  // Some write errors are reported only by close, so its result counts too.
  if (file.close() != 0) throwIoError(subject, "close", errno);
}

void createDirectories(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form keeps filesystem_error from escaping, so callers see IoError only from
  // here. Directories that already exist are no error.
  std::filesystem::create_directories(path, error);
  if (error) throwIoError(pathToText(path), "create directory", error.value());
}

}  // namespace

Result<ZipArchive> ZipArchive::parse(std::string_view bytes) {
  std::size_t end = findEndRecord(bytes);
  if (end == std::string_view::npos) return invalid("no end of central directory record");
  // The locator, when present, stands directly before the end record.
  if (end >= kZip64LocatorSize && read32(bytes, end - kZip64LocatorSize) == kZip64LocatorSignature)
    return invalid("ZIP64 archives are not supported");
  std::uint16_t disk = read16(bytes, end + 4);
  std::uint16_t directoryDisk = read16(bytes, end + 6);
  std::uint16_t entriesOnDisk = read16(bytes, end + 8);
  std::uint16_t entryCount = read16(bytes, end + 10);
  std::uint32_t directorySize = read32(bytes, end + 12);
  std::uint32_t directoryOffset = read32(bytes, end + 16);
  if (entryCount == kZip64Marker16 || directorySize == kZip64Marker32 ||
      directoryOffset == kZip64Marker32)
    return invalid("ZIP64 archives are not supported");
  if (disk != 0 || directoryDisk != 0 || entriesOnDisk != entryCount)
    return invalid("multi-disk archives are not supported");
  // The first test keeps the subtraction in the second from wrapping; adding the two fields
  // instead could overflow where size_t has 32 bits.
  if (directoryOffset > end || directorySize > end - directoryOffset)
    return invalid("central directory out of bounds");

  std::vector<ZipEntry> entries;
  entries.reserve(entryCount);
  std::size_t offset = directoryOffset;
  std::size_t directoryEnd = directoryOffset + directorySize;
  for (std::uint16_t i = 0; i < entryCount; ++i) {
    // offset never passes directoryEnd, because a record is only skipped after its full size was
    // checked; the difference therefore cannot wrap.
    if (directoryEnd - offset < kCentralHeaderSize ||
        read32(bytes, offset) != kCentralHeaderSignature)
      return invalid("bad central directory entry");
    // The high byte of this field names the system that made the entry and decides how the
    // external attributes are read.
    std::uint8_t host = static_cast<std::uint8_t>(read16(bytes, offset + 4) >> 8);
    std::uint16_t flags = read16(bytes, offset + 8);
    std::uint16_t method = read16(bytes, offset + 10);
    std::uint16_t time = read16(bytes, offset + 12);
    std::uint16_t date = read16(bytes, offset + 14);
    // CRC and sizes come from the central directory, as a local header may leave them zero when
    // they follow the data.
    std::uint32_t crc = read32(bytes, offset + 16);
    std::uint32_t compressedSize = read32(bytes, offset + 20);
    std::uint32_t uncompressedSize = read32(bytes, offset + 24);
    std::size_t nameLength = read16(bytes, offset + 28);
    std::size_t extraLength = read16(bytes, offset + 30);
    std::size_t commentLength = read16(bytes, offset + 32);
    std::uint32_t externalAttributes = read32(bytes, offset + 38);
    std::uint32_t localOffset = read32(bytes, offset + 42);
    std::size_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (directoryEnd - offset < recordSize) return invalid("bad central directory entry");
    std::string name(bytes.substr(offset + kCentralHeaderSize, nameLength));
    offset += recordSize;

    if (compressedSize == kZip64Marker32 || uncompressedSize == kZip64Marker32 ||
        localOffset == kZip64Marker32)
      return invalid("ZIP64 archives are not supported");
    if (flags & kEncryptionFlags) return invalid("encrypted entry " + name);
    if (method != kMethodStored && method != kMethodDeflated)
      return invalid("unsupported compression method of " + name);
    if (method == kMethodStored && compressedSize != uncompressedSize)
      return invalid("bad size of stored entry " + name);
    if (!isSafeEntryName(name)) return invalid("unsafe entry name \"" + name + "\"");

    // The local header has to fit wholly before the central directory; the order of the tests
    // keeps both the subtraction and the read within bounds.
    if (localOffset > directoryOffset || directoryOffset - localOffset < kLocalHeaderSize ||
        read32(bytes, localOffset) != kLocalHeaderSignature)
      return invalid("bad local header of " + name);
    // The local header has its own name and extra lengths, which can differ from the central ones.
    // With a header at 0, a 5-byte name and no extra field, the data starts at 35.
    std::size_t dataOffset = localOffset + kLocalHeaderSize + read16(bytes, localOffset + 26) +
                             read16(bytes, localOffset + 28);
    if (dataOffset > directoryOffset || directoryOffset - dataOffset < compressedSize)
      return invalid("data of " + name + " out of bounds");

    ZipEntry entry;
    entry.name = std::move(name);
    entry.method = method == kMethodStored ? ZipEntry::Method::Stored : ZipEntry::Method::Deflated;
    entry.compressedData = bytes.substr(dataOffset, compressedSize);
    entry.crc32 = crc;
    entry.uncompressedSize = uncompressedSize;
    entry.modificationTime = dosTimeToTime(date, time);
    // Unix hosts keep the mode in the upper half: 0x81a40000 gives 0100644, of which
    // writeEntryFile applies 0644. Zero means no mode is known, and the file keeps the one it was
    // created with.
    entry.unixMode = host == kUnixHost ? externalAttributes >> 16 : 0;
    entries.push_back(std::move(entry));
  }
  return ZipArchive(std::move(entries));
}

Result<std::string> ZipArchive::read(const ZipEntry& entry) {
  std::string data;
  if (entry.method == ZipEntry::Method::Stored) {
    data = entry.compressedData;
  } else {
    // One spare byte tells an entry that inflates to more than its size.
    data.resize(static_cast<std::size_t>(entry.uncompressedSize) + 1);
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how ZIP stores it, without a zlib
    // header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
      return unexpected("Couldn't start inflating " + entry.name);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.compressedData.data()));
    stream.avail_in = static_cast<uInt>(entry.compressedData.size());
    stream.next_out = reinterpret_cast<Bytef*>(data.data());
    stream.avail_out = static_cast<uInt>(data.size());
    // A single call is enough, since all the input and the whole output buffer are supplied at
    // once.
    int status = inflate(&stream, Z_FINISH);
    std::size_t produced = stream.total_out;
    bool outputFull = stream.avail_out == 0;
    inflateEnd(&stream);
    // For a size of 5 the buffer holds 6 bytes. Data that needs more fills it without reaching the
    // stream end and is reported as a wrong size; a stream that ends at 4 or 6 bytes is caught by
    // the comparison below.
    if (status != Z_STREAM_END)
      return invalid((outputFull ? "wrong size of " : "corrupt data of ") + entry.name);
    data.resize(produced);
  }
  if (data.size() != entry.uncompressedSize) return invalid("wrong size of " + entry.name);
  if (crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()) != entry.crc32)
    return invalid("CRC-32 mismatch of " + entry.name);
  return data;
}

// Entries are written in archive order, so a later duplicate replaces the earlier file. A failure
// stops the loop and leaves what was already extracted in place.
void ZipArchive::extractTo(const std::filesystem::path& root) const {
  for (const ZipEntry& entry : entries_) {
    std::filesystem::path destination = root / entry.name;
    if (entry.isDirectory()) {
      createDirectories(destination);
      continue;
    }
    // An archive need not list the directories its files are in.
    createDirectories(destination.parent_path());
    // Reading before writing means that a corrupt entry throws while any existing file at the
    // destination is still there.
    Result<std::string> data = read(entry);
    if (!data) throw IoError(data.error());
    writeEntryFile(destination, *data, entry);
  }
}

}  // namespace velmo::util
