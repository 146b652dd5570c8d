#include "velmo/util/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace velmo::util {
namespace {

class ConsoleTest : public velmo::testing::TempDirTest {
 protected:
  // Runs the lines with standard output sent to a file and gives its bytes.
  template <typename F>
  std::string captured(F&& print) {
    const std::string path = (dir() / "stdout").string();
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    print();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return velmo::testing::readFile(path);
  }
};

TEST_F(ConsoleTest, LinesAreUtf8WithOneLineFeed) {
  EXPECT_EQ(captured([] { putTextLn(""); }), "\n");
  EXPECT_EQ(captured([] { putTextLn("\xC3\xA9"); }), "\xC3\xA9\n");
  EXPECT_EQ(captured([] {
              putTextLn("a\nb");
              putTextLn("c\r\n");
            }),
            "a\nb\nc\r\n\n");
  const std::string longLine(5000, 'x');
  EXPECT_EQ(captured([&] { putTextLn(longLine); }), longLine + "\n");
}

}  // namespace
}  // namespace velmo::util
