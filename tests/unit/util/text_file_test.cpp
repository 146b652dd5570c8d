/*
 * Covers reading and writing text files and turning paths into text. Content that is not UTF-8
 * comes back as an error in the Result, while trouble with the file itself is thrown as an
 * IoError. Writing has to replace the target as a whole, keep its mode, follow links and leave no
 * temporary file, which the tests check by listing the folder.
 */
#include "velmo/util/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;
using velmo::test_support::modeOf;
using velmo::test_support::readFile;

class TextFileTest : public velmo::test_support::TempDirTest {
 protected:
  // Sorted names of what lies directly in the test's directory; a stray temporary file would
  // appear as an extra name.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string decodeError(const std::string& digits) {
  return "Cannot decode byte '\\x" + digits + "': decodeUtf8Safe: Invalid UTF-8 stream";
}

TEST_F(TextFileTest, UndecodableBytesNameTheByte) {
  // The byte named is the one that breaks the sequence, not always its first: E2 followed by 41
  // names 41, and a sequence cut off by the end of the text names its last byte. C0 cannot begin a
  // valid sequence, and ED A0 would encode a surrogate. Digits are hex without a leading zero, so
  // 0x0A is "a".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xFF", "ff"},    {"a\xE2\x82", "82"},    {"\xE2\x41", "41"},     {"\xE2\x0A", "a"},
      {"\xC0\x80", "c0"}, {"\xED\xA0\x80", "a0"}, {"ok\nthen\x80", "80"},
  };
  for (const auto& [bytes, digits] : cases) {
    const Result<std::string> text = readTextFile(write("bad.txt", bytes));
    ASSERT_FALSE(text.ok()) << digits;
    EXPECT_EQ(text.error(), decodeError(digits));
    // Unchecked reads hand the same bytes over unchanged.
    EXPECT_EQ(readFileBytes(dir() / "bad.txt"), bytes);
  }
}

TEST_F(TextFileTest, TextRoundTripsByteForByte) {
  // The literal is split because the "f" of "first" would otherwise be read as a further hex digit
  // of \xBF. The byte order mark, the mixed line endings and the multi-byte characters must all
  // come back untouched.
  const std::string text =
      "\xEF\xBB\xBF"
      "first\r\nsecond\rthird\n\xC3\xA9\xF0\x9F\x98\x80";
  const fs::path path = dir() / "round.txt";
  writeTextFile(path, text);
  EXPECT_EQ(readFile(path), text);
  const Result<std::string> back = readTextFile(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, text);

  writeTextFile(path, "");
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(*readTextFile(path), "");
}

TEST_F(TextFileTest, IoFailuresAreNotDecodingErrors) {
  EXPECT_THROW(readTextFile(dir() / "missing.txt"), IoError);
  EXPECT_THROW(readTextFile(dir()), IoError);
  const fs::path fifo = dir() / "pipe";
  // Nobody writes to this pipe, so a plain blocking open for reading would hang instead of
  // throwing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(readTextFile(fifo), IoError);
  EXPECT_THROW(readFileBytes(fifo), IoError);
  EXPECT_THROW(readFileBytes(dir() / "missing.txt"), IoError);
  EXPECT_THROW(writeTextFile(dir() / "no" / "such.txt", "x"), IoError);
  EXPECT_THROW(writeTextFile(dir(), "x"), IoError);
  try {
    readTextFile(dir() / "missing.txt");
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("missing.txt"), std::string::npos) << error.what();
  }
}

TEST_F(TextFileTest, AtomicWriteReplacesAndKeepsTheMode) {
  const fs::path path = write("config", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  writeTextFile(path, "new\xC3\xA9");
  EXPECT_EQ(readFile(path), "new\xC3\xA9");
  EXPECT_EQ(modeOf(path), 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"config"});

  // The umask belongs to the whole process, so the old one is put back right after the write. A
  // new file gets 0666 without 022, which is 0644, and not the private 0600 usual for temporary
  // files.
  const mode_t mask = ::umask(022);
  writeTextFile(dir() / "fresh", "x");
  ::umask(mask);
  EXPECT_EQ(modeOf(dir() / "fresh"), 0644u);
}

TEST_F(TextFileTest, AtomicWriteFollowsSymbolicLinks) {
  const fs::path real = write("real", "old");
  fs::create_symlink("real", dir() / "link");
  // Renaming a new file onto the link's own path would replace the link, so the write has to go to
  // the file it leads to.
  writeTextFile(dir() / "link", "new");
  EXPECT_TRUE(fs::is_symlink(dir() / "link"));
  EXPECT_EQ(readFile(real), "new");
}

TEST_F(TextFileTest, FailedAtomicWriteLeavesNoTrace) {
  // Renaming a file over a directory fails after the temporary file is written.
  fs::create_directory(dir() / "target");
  write("target/inside", "kept");
  EXPECT_THROW(writeTextFile(dir() / "target", "new"), IoError);
  // The folder is still the sole entry, so the temporary file was removed after the failed rename.
  EXPECT_EQ(entries(), std::vector<std::string>{"target"});
  EXPECT_EQ(readFile(dir() / "target" / "inside"), "kept");

  EXPECT_THROW(writeTextFile(dir() / "missing" / "file", "new"), IoError);
  EXPECT_FALSE(fs::exists(dir() / "missing"));
}

TEST_F(TextFileTest, AtomicWriteWithoutDirectoryUsesTheWorkingDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir());
  // The path has no parent part, so the place for the temporary file cannot be taken from it as it
  // stands. The working directory is switched for this one call and then restored.
  writeTextFile("plain.txt", "here");
  fs::current_path(previous);
  EXPECT_EQ(readFile(dir() / "plain.txt"), "here");
  EXPECT_EQ(entries(), std::vector<std::string>{"plain.txt"});
}

TEST(PathToTextTest, Forms) {
  // Repeated slashes collapse and a closing slash is kept, while a final "." or ".." gains one.
  // Valid UTF-8 passes unchanged; the lone byte E9, which is not valid UTF-8, comes out as the
  // character U+00E9, written C3 A9.
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {"a/b.txt", "a/b.txt"},
      {"/data/ws", "/data/ws"},
      {"/data/ws/", "/data/ws/"},
      {"/data/ws/.velmo/config", "/data/ws/.velmo/config"},
      {"/", "/"},
      {"", ""},
      {"a//b", "a/b"},
      {"..", "../"},
      {"a/.", "a/./"},
      {"c\xE9", "c\xC3\xA9"},
      {"\xE4\xB8\xAD/\xC3\xA9", "\xE4\xB8\xAD/\xC3\xA9"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(pathToText(path), text) << path;
}

}  // namespace
}  // namespace velmo::util
