#include "velmo/util/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stdout_capture.h"

namespace velmo::util {
namespace {

using test_support::capturedStdout;

TEST(ConsoleTest, LinesAreUtf8WithOneLineFeed) {
  EXPECT_EQ(capturedStdout([] { putTextLn(""); }), "\n");
  EXPECT_EQ(capturedStdout([] { putTextLn("\xC3\xA9"); }), "\xC3\xA9\n");
  EXPECT_EQ(capturedStdout([] {
              putTextLn("a\nb");
              putTextLn("c\r\n");
            }),
            "a\nb\nc\r\n\n");
  const std::string longLine(5000, 'x');
  EXPECT_EQ(capturedStdout([&] { putTextLn(longLine); }), longLine + "\n");
}

}  // namespace
}  // namespace velmo::util
