/*
 * Checks that a file read in pieces gives the same lines as its whole text, and that comparing two
 * output files gives the right verdict. The tests write files into a temporary directory, some of
 * them larger than one piece, and then read or compare them. The last test covers paths that are
 * not regular files.
 */
#include "velmo/sample_tests/text_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "velmo/sample_tests/output_comparison.h"
#include "velmo/util/io_error.h"

namespace velmo::sample_tests {
namespace {

using test_support::TempDir;

// More than one piece of the reader, so lines cross the piece boundaries.
constexpr std::size_t kBeyondOnePiece = (std::size_t{1} << 20) * 5 / 2;

std::vector<std::string> linesOf(const std::filesystem::path& path) {
  detail::StrippedLines<detail::FileLines> lines{detail::FileLines(path)};
  std::vector<std::string> out;
  std::string_view line;
  while (lines.next(line)) out.emplace_back(line);
  return out;
}

// White space around the text goes by whole lines, so the first kept line still has its leading
// blank and its \r. Between kept lines, a line holding just a blank comes out empty.
TEST(FileLinesTest, HandsOutTheLinesOfTheStrippedText) {
  TempDir dir;
  struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n \t\r\n\n", {}},
      {"a", {"a"}},
      {"\n\n a\r\n\n \n b \n\n\u3000\n", {" a\r", "", "", " b "}},
      {"a\n\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linesOf(dir.write("t", c.text)), c.lines) << c.text;
  }
}

TEST(FileLinesTest, ComparesFilesLargerThanItsPieces) {
  TempDir dir;
  std::string expected;
  int count = 0;
  while (expected.size() < kBeyondOnePiece) expected += std::to_string(count++) + " 0.5 w\n";
  std::string longLine(kBeyondOnePiece, 'x');
  expected += longLine + "\n\n";
  std::string actual = "\n" + expected + "  \n";
  const auto e = dir.write("e", expected);
  EXPECT_EQ(compareTestOutputFiles(0, e, dir.write("a", actual)), ComparisonResult::success());

  // The text ends in x, two line feeds, two blanks and a line feed, so the sixth character from
  // the end is the last x. Its line is number count + 1: the added leading line feed is not
  // counted.
  actual[actual.size() - 6] = 'y';
  EXPECT_EQ(compareTestOutputFiles(0, e, dir.write("a", actual)),
            ComparisonResult::error("Line " + std::to_string(count + 1) + ": Token 1: Expected " +
                                    longLine + ", found " +
                                    longLine.substr(0, longLine.size() - 1) + "y"));
  EXPECT_EQ(compareTestOutputFiles(0, e, dir.write("a", expected + "1\n")),
            ComparisonResult::error("Expected " + std::to_string(count + 1) + " line(s)"));
}

TEST(FileLinesTest, FindsUndecodableBytesAfterTheFirstDifference) {
  TempDir dir;
  std::string text(kBeyondOnePiece, 'a');
  const auto e = dir.write("e", "1\n" + text);
  // The first lines already differ, yet the bad byte is reported. Its offset counts two bytes for
  // the first line, then the whole of text.
  EXPECT_EQ(compareTestOutputFiles(0, e, dir.write("a", "2\n" + text + "\xF5")),
            ComparisonResult::error("Output is not valid UTF-8: byte 0xF5 at offset " +
                                    std::to_string(2 + text.size())));
}

TEST(FileLinesTest, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  const auto fifo = dir.path() / "case1.out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto e = dir.write("e", "1");
  // Opening a named pipe must not wait for a writer.
  EXPECT_THROW(compareTestOutputFiles(0, e, fifo), util::IoError);
  EXPECT_THROW(compareTestOutputFiles(0, dir.path(), e), util::IoError);
  EXPECT_THROW(detail::readDecodedText(fifo), util::IoError);
}

}  // namespace
}  // namespace velmo::sample_tests
