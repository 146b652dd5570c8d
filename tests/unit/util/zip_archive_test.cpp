/*
 * Tests ZipArchive against archives assembled in memory. buildZip turns TestEntry values into
 * local headers, data, a central directory and an end record, and lets a test falsify single
 * fields. The tests then follow the order of use: parse checks structure and names, read inflates
 * one entry and checks its size and CRC, and extractTo writes the files to a temporary directory.
 * Parsed entries point into the input bytes, so each test keeps its byte string in a named
 * variable for as long as it uses the archive.
 */
#include "velmo/util/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::modeOf;
using velmo::test_support::readFile;

// One entry of an archive that the tests assemble byte by byte, so that each
// test can break exactly one field.
struct TestEntry {
  std::string name;
  std::string data;
  // 8 is deflate and 0 is stored. Other values serve to test refusal.
  std::uint16_t method = 8;
  std::uint16_t flags = 0x0800;
  // 3 marks the entry as made on Unix, which gives the mode below its meaning. The extraction test
  // uses 0 for an entry without a Unix mode.
  std::uint8_t host = 3;
  std::uint32_t mode = 0100664;
  // 2021-03-04 05:06:08 local time.
  std::uint16_t dosDate = ((2021 - 1980) << 9) | (3 << 5) | 4;
  // DOS times count seconds in steps of two, so 4 stands for 8 seconds.
  std::uint16_t dosTime = (5 << 11) | (6 << 5) | 4;
  // When set, this value and the next replace the true ones in both headers, so that the headers
  // contradict the data.
  std::optional<std::uint32_t> crc = std::nullopt;
  std::optional<std::uint32_t> uncompressedSize = std::nullopt;
};

// Writes the low byte first, as ZIP requires, and drops anything above 16 bits.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

std::string rawDeflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits make zlib emit a bare deflate stream without its own header and checksum,
  // which is the form ZIP entries hold.
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH is enough to
  // complete the stream.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer down to the bytes really produced.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct ArchiveOptions {
  bool zip64Locator = false;
  std::string comment = "";
};

std::string buildZip(const std::vector<TestEntry>& entries, const ArchiveOptions& options = {}) {
  std::string out;
  std::string directory;
  for (const TestEntry& entry : entries) {
    // Only method 8 compresses. With any other number, such as 12, the data goes in unchanged and
    // the method is merely a label for the parser to judge.
    std::string stored = entry.method == 8 ? rawDeflate(entry.data) : entry.data;
    // The checksum covers the uncompressed data, whichever method is used.
    std::uint32_t crc =
        entry.crc.value_or(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                 static_cast<uInt>(entry.data.size())));
    std::uint32_t size =
        entry.uncompressedSize.value_or(static_cast<std::uint32_t>(entry.data.size()));
    // Must be taken before the local header is appended, because the central directory refers to
    // the header's first byte.
    std::uint32_t localOffset = static_cast<std::uint32_t>(out.size());

    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, entry.dosTime);
    put16(out, entry.dosDate);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    out += stored;

    // The directory repeats the local header's values. It grows in a separate string because it
    // has to follow the data of all entries.
    put32(directory, 0x02014b50);
    // The high byte names the host system, the low byte the ZIP version.
    put16(directory, static_cast<std::uint32_t>(entry.host) << 8 | 20);
    put16(directory, 20);
    put16(directory, entry.flags);
    put16(directory, entry.method);
    put16(directory, entry.dosTime);
    put16(directory, entry.dosDate);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(stored.size()));
    put32(directory, size);
    put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    // Unix keeps its mode in the upper half of the external attributes: 0100664 is 0x81b4, stored
    // as 0x81b40000.
    put32(directory, entry.mode << 16);
    put32(directory, localOffset);
    directory += entry.name;
  }
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  // The locator sits directly before the end record. Its signature is followed by 16 zero bytes,
  // which brings it to its full 20 bytes.
  if (options.zip64Locator) {
    put32(out, 0x07064b50);
    out += std::string(16, '\0');
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  // The comment makes the archive's tail variable in length, so the end record is not at a fixed
  // distance from the end.
  put16(out, static_cast<std::uint32_t>(options.comment.size()));
  out += options.comment;
  return out;
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// A suite of its own, since GoogleTest does not let TEST and TEST_F share a suite name.
class ZipArchiveExtractTest : public velmo::test_support::TempDirTest {};

TEST(ZipArchiveTest, ParsesEntriesInArchiveOrderAndReadsTheirData) {
  // A long run of one character surely shrinks, which the size comparison below relies on.
  std::string big(5000, 'x');
  std::string bytes = buildZip(
      {
          {.name = "include/c++/vector", .data = big},
          {.name = "cpplib/example.h", .data = "#pragma once\n", .method = 0},
          {.name = "empty.txt", .data = ""},
      },
      {.comment = "a comment"});

  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive) << archive.error();
  const auto& entries = archive->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "include/c++/vector");
  EXPECT_EQ(entries[0].method, ZipEntry::Method::Deflated);
  EXPECT_LT(entries[0].compressedData.size(), big.size());
  EXPECT_EQ(entries[1].method, ZipEntry::Method::Stored);
  EXPECT_EQ(entries[1].unixMode, 0100664u);
  EXPECT_EQ(entries[1].modificationTime, localTime(2021, 3, 4, 5, 6, 8));
  // Parsing copies nothing: entry data points into the archive's bytes.
  EXPECT_GE(entries[1].compressedData.data(), bytes.data());
  EXPECT_LT(entries[1].compressedData.data(), bytes.data() + bytes.size());

  auto read0 = ZipArchive::read(entries[0]);
  ASSERT_TRUE(read0) << read0.error();
  EXPECT_EQ(*read0, big);
  EXPECT_EQ(*ZipArchive::read(entries[1]), "#pragma once\n");
  EXPECT_EQ(*ZipArchive::read(entries[2]), "");
}

TEST(ZipArchiveTest, RefusesEntryNamesThatLeaveTheDestination) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of "a\0b". As a plain C string it would end at the NUL and
  // become the acceptable name "a".
  for (std::string name : {"/etc/passwd"s, "../outside"s, "a/../../b"s, "a/.."s, ".."s, "a\\b"s,
                           ""s, "a//b"s, "./a"s, "a/./b"s, "a\0b"s}) {
    SCOPED_TRACE(name);
    std::string bytes = buildZip({{.name = name, .data = "x"}});
    // A bad name already fails the parse, so no entry of such an archive can reach extraction.
    auto archive = ZipArchive::parse(bytes);
    ASSERT_FALSE(archive);
    EXPECT_NE(archive.error().find("unsafe entry name"), std::string::npos) << archive.error();
  }
}

TEST(ZipArchiveTest, AcceptsNamesThatOnlyLookUnusual) {
  // Two dots matter only as a whole path component: "a..b" passes while "a/.." is refused. A
  // single trailing slash is allowed and marks a directory.
  for (std::string name : {"a..b", "..a/b", "dir/", ".velmo/config", "a/b/c/d/e/f/g"}) {
    SCOPED_TRACE(name);
    std::string bytes = buildZip({{.name = name, .data = ""}});
    EXPECT_TRUE(ZipArchive::parse(bytes));
  }
}

TEST(ZipArchiveTest, RefusesUnsupportedArchives) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string good = buildZip({{.name = "a", .data = "text"}});
  // The end record is 22 bytes long without a comment, so removing one byte leaves no complete
  // record. A size of 0xffffffff is the ZIP marker for a value kept in a ZIP64 field. A stored
  // entry's two sizes must agree, which parse can tell from the headers alone.
  std::vector<Case> cases = {
      {"empty input", "", "no end of central directory record"},
      {"truncated", good.substr(0, good.size() - 1), "no end of central directory record"},
      {"traditional encryption", buildZip({{.name = "a", .data = "x", .flags = 0x0001}}),
       "encrypted entry a"},
      {"strong encryption", buildZip({{.name = "a", .data = "x", .flags = 0x0041}}),
       "encrypted entry a"},
      {"bzip2", buildZip({{.name = "a", .data = "x", .method = 12}}),
       "unsupported compression method"},
      {"ZIP64 sizes", buildZip({{.name = "a", .data = "x", .uncompressedSize = 0xffffffff}}),
       "ZIP64 archives are not supported"},
      {"ZIP64 locator", buildZip({{.name = "a", .data = "x"}}, {.zip64Locator = true}),
       "ZIP64 archives are not supported"},
      {"stored size mismatch",
       buildZip({{.name = "a", .data = "x", .method = 0, .uncompressedSize = 2}}), "bad size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = ZipArchive::parse(c.bytes);
    ASSERT_FALSE(archive);
    EXPECT_NE(archive.error().find(c.message), std::string::npos) << archive.error();
  }
}

// These contradictions lie between headers and data. Parsing does not inflate anything and
// therefore succeeds; the error appears when the entry is read.
TEST(ZipArchiveTest, ReadChecksSizeAndCrc) {
  struct Case {
    const char* what;
    TestEntry entry;
    const char* message;
  };
  std::vector<Case> cases = {
      {"CRC of a stored entry",
       {.name = "a", .data = "abc", .method = 0, .crc = 1},
       "CRC-32 mismatch"},
      {"CRC of a deflated entry", {.name = "a", .data = "abc", .crc = 1}, "CRC-32 mismatch"},
      {"inflates to more", {.name = "a", .data = "abcdef", .uncompressedSize = 3}, "wrong size"},
      {"inflates to less", {.name = "a", .data = "abc", .uncompressedSize = 9}, "wrong size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = buildZip({c.entry});
    auto archive = ZipArchive::parse(bytes);
    ASSERT_TRUE(archive) << archive.error();
    auto data = ZipArchive::read(archive->entries()[0]);
    ASSERT_FALSE(data);
    EXPECT_NE(data.error().find(c.message), std::string::npos) << data.error();
  }
}

TEST(ZipArchiveTest, CorruptDeflateStreamIsAnError) {
  std::string bytes = buildZip({{.name = "a", .data = std::string(100, 'z')}});
  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive);
  std::string broken = bytes;
  // The first byte of the entry's data, after the 30-byte local header and the name.
  broken[31] = static_cast<char>(0xff);
  auto reparsed = ZipArchive::parse(broken);
  ASSERT_TRUE(reparsed);
  EXPECT_FALSE(ZipArchive::read(reparsed->entries()[0]));
}

TEST_F(ZipArchiveExtractTest, WritesFilesWithModesAndTimesWhateverTheUmask) {
  std::string bytes = buildZip({
      {.name = "include/crt/stdio.h", .data = std::string(3000, 's')},
      {.name = "cpplib/example.h", .data = "#pragma once\n", .method = 0},
      {.name = "bin/tool", .data = "#!/bin/sh\n", .mode = 0100755},
      {.name = "made/elsewhere", .data = "x", .host = 0, .mode = 0},
      {.name = "empty/dir/", .data = ""},
  });
  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive) << archive.error();

  // Under this mask a new file would end up as 0600 at most, so the 0664 and 0755 expected below
  // show that modes are set explicitly. The umask belongs to the whole process and is put back
  // right after extraction.
  mode_t previous = umask(077);
  archive->extractTo(dir());
  umask(previous);

  // Before any read, which may move the access time.
  struct stat st {};
  ASSERT_EQ(stat((dir() / "cpplib/example.h").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, localTime(2021, 3, 4, 5, 6, 8));
  EXPECT_EQ(st.st_atime, localTime(2021, 3, 4, 5, 6, 8));

  EXPECT_EQ(readFile(dir() / "include/crt/stdio.h"), std::string(3000, 's'));
  EXPECT_EQ(readFile(dir() / "cpplib/example.h"), "#pragma once\n");
  EXPECT_TRUE(fs::is_directory(dir() / "empty/dir"));
  auto permissions = [&](const char* name) { return modeOf(dir() / name); };
  EXPECT_EQ(permissions("include/crt/stdio.h"), 0664u);
  EXPECT_EQ(permissions("cpplib/example.h"), 0664u);
  EXPECT_EQ(permissions("bin/tool"), 0755u);
  // Without a Unix mode the umask decides, as for any new file.
  EXPECT_EQ(permissions("made/elsewhere"), 0600u);
}

TEST_F(ZipArchiveExtractTest, ReplacesExistingFilesAndLeavesOthersAlone) {
  fs::create_directories(dir() / "cpplib");
  // The old text is longer so that a leftover tail would show if the file were overwritten without
  // truncation.
  test_support::writeFile(dir() / "cpplib/README.txt", "old text that is longer than the new one");
  test_support::writeFile(dir() / "cpplib/mine.h", "user header");
  // An ordinary user cannot open a read-only file for writing, so replacement must not depend on
  // write access to the old file.
  fs::permissions(dir() / "cpplib/README.txt", fs::perms::owner_read);

  std::string bytes = buildZip({{.name = "cpplib/README.txt", .data = "new"}});
  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive);
  archive->extractTo(dir());

  EXPECT_EQ(readFile(dir() / "cpplib/README.txt"), "new");
  EXPECT_EQ(readFile(dir() / "cpplib/mine.h"), "user header");
}

TEST_F(ZipArchiveExtractTest, ReplacesASymbolicLinkInsteadOfFollowingIt) {
  fs::create_directories(dir() / "outside");
  fs::create_directories(dir() / "root/cpplib");
  test_support::writeFile(dir() / "outside/target", "must stay");
  fs::create_symlink(dir() / "outside/target", dir() / "root/cpplib/example.h");
  // Writing through a dangling link would create its target, so the test later checks that
  // "missing" still does not exist.
  fs::create_symlink(dir() / "outside/missing", dir() / "root/cpplib/dangling.h");

  std::string bytes = buildZip({
      {.name = "cpplib/example.h", .data = "from archive"},
      {.name = "cpplib/dangling.h", .data = "also from archive"},
  });
  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive);
  archive->extractTo(dir() / "root");

  EXPECT_EQ(readFile(dir() / "outside/target"), "must stay");
  EXPECT_FALSE(fs::exists(dir() / "outside/missing"));
  EXPECT_FALSE(fs::is_symlink(dir() / "root/cpplib/example.h"));
  EXPECT_EQ(readFile(dir() / "root/cpplib/example.h"), "from archive");
  EXPECT_EQ(readFile(dir() / "root/cpplib/dangling.h"), "also from archive");
}

TEST_F(ZipArchiveExtractTest, StopsAtTheFirstEntryThatCannotBeWritten) {
  // "include" being a file, the directory include/c++ cannot be created and the second entry
  // fails.
  test_support::writeFile(dir() / "include", "a file where a directory belongs");
  fs::create_directories(dir() / "cpplib/README.txt");

  std::string bytes = buildZip({
      {.name = "first.txt", .data = "1"},
      {.name = "include/c++/vector", .data = "v"},
      {.name = "last.txt", .data = "3"},
  });
  auto archive = ZipArchive::parse(bytes);
  ASSERT_TRUE(archive);
  EXPECT_THROW(archive->extractTo(dir()), IoError);
  // Entries written before the failure stay in place, and later ones are not attempted.
  EXPECT_EQ(readFile(dir() / "first.txt"), "1");
  EXPECT_FALSE(fs::exists(dir() / "last.txt"));

  // A second archive is needed because the first extraction stops early. Here the parent directory
  // exists, but a directory occupies the file's own name and must survive.
  std::string intoDirectoryBytes = buildZip({{.name = "cpplib/README.txt", .data = "x"}});
  auto intoDirectory = ZipArchive::parse(intoDirectoryBytes);
  ASSERT_TRUE(intoDirectory);
  EXPECT_THROW(intoDirectory->extractTo(dir()), IoError);
  EXPECT_TRUE(fs::is_directory(dir() / "cpplib/README.txt"));
}

}  // namespace
}  // namespace velmo::util
