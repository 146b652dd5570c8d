/*
 * Checks line output to the console and the object that holds such lines back. Each case captures
 * the bytes that reach stdout, so both content and order count. Held lines come out on release or,
 * failing that, when the holder is destroyed.
 */
#include "velmo/util/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/stdout_capture.h"

namespace velmo::util {
namespace {

using test_support::capturedStdout;

TEST(ConsoleTest, LinesAreUtf8WithOneLineFeed) {
  EXPECT_EQ(capturedStdout([] { putTextLn(""); }), "\n");
  EXPECT_EQ(capturedStdout([] { putTextLn("\xC3\xA9"); }), "\xC3\xA9\n");
  // The text is not altered: c keeps its CR LF and still gains a line feed, which leaves an empty
  // line.
  EXPECT_EQ(capturedStdout([] {
              putTextLn("a\nb");
              putTextLn("c\r\n");
            }),
            "a\nb\nc\r\n\n");
  const std::string longLine(5000, 'x');
  EXPECT_EQ(capturedStdout([&] { putTextLn(longLine); }), longLine + "\n");
}

// "work" stands for what a command does below the console (a file written):
// held lines come after it, in their order, also when the work fails.
TEST(ConsoleTest, HeldLinesComeAfterTheWork) {
  // Writes to stdout directly, past the holder, and flushes so that its bytes are out before any
  // held line.
  const auto work = [] {
    std::fputs("work\n", stdout);
    std::fflush(stdout);
  };
  EXPECT_EQ(capturedStdout([&] {
              HeldOutput held;
              putTextLn("hook");
              work();
              putTextLn("done");
              held.release();
              putTextLn("after");
            }),
            "work\nhook\ndone\nafter\n");
  EXPECT_EQ(capturedStdout([&] {
              try {
                // Unwinding destroys the holder before the handler runs, so hook comes out ahead
                // of error without a release.
                HeldOutput held;
                putTextLn("hook");
                throw std::runtime_error("failed");
              } catch (const std::runtime_error&) {
                std::fputs("error\n", stdout);
              }
            }),
            "hook\nerror\n");
  EXPECT_EQ(capturedStdout([&] {
              HeldOutput outer;
              {
                HeldOutput inner;
                putTextLn("inner");
                // Releasing the inner holder hands its line to the outer one, not to stdout, so
                // work still comes first.
                inner.release();
              }
              work();
              putTextLn("outer");
              outer.release();
            }),
            "work\ninner\nouter\n");
}

}  // namespace
}  // namespace velmo::util
