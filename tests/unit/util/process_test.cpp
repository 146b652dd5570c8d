/*
 * Runs small real programs through the system process runner and checks their outputs, exit status
 * and failures. A program that starts gives a ProcessResult, even if it exits with an error or is
 * killed; a program that cannot be started is an IoError. Most of the scripts go through sh with
 * the help of runShell.
 */
#include "velmo/util/process.h"

#include <gtest/gtest.h>

#include <string>

#include "velmo/util/io_error.h"

namespace velmo::util {
namespace {

ProcessResult runShell(const std::string& script, std::string input = "") {
  return systemProcessRunner().run({"sh", {"-c", script}, std::move(input)});
}

TEST(SystemProcessRunner, CapturesBothOutputsAndTheExitStatus) {
  ProcessResult result = runShell("printf out; printf err >&2; exit 3");
  EXPECT_EQ(result.standardOutput, "out");
  EXPECT_EQ(result.standardError, "err");
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_FALSE(result.killedBySignal);
}

TEST(SystemProcessRunner, FeedsTheInputAndClosesIt) {
  EXPECT_EQ(runShell("cat", "line one\nline two").standardOutput, "line one\nline two");
  // An empty input reaches the program as an immediate end of file.
  EXPECT_EQ(runShell("wc -c").standardOutput, "0\n");
}

TEST(SystemProcessRunner, DrainsLargeOutputsOnBothStreamsWithoutDeadLock) {
  std::string input(1 << 20, 'x');
  // One mebibyte is more than a pipe normally holds. A runner that wrote the whole input before
  // reading, or drained one output after the other, would block while the program is blocked too.
  ProcessResult result = runShell("cat; head -c 1048576 /dev/zero >&2", input);
  EXPECT_EQ(result.standardOutput.size(), input.size());
  EXPECT_EQ(result.standardError.size(), 1u << 20);
}

TEST(SystemProcessRunner, AProgramThatIgnoresItsInputIsNotAFailure) {
  // The program ends without reading, so writing the input hits a closed pipe; neither an
  // exception nor SIGPIPE may come of it.
  ProcessResult result = runShell("exit 0", std::string(1 << 20, 'x'));
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(SystemProcessRunner, ASignalEndsTheProgramAsAFailure) {
  ProcessResult result = runShell("kill -9 $$");
  EXPECT_TRUE(result.killedBySignal);
  // The shell's convention: signal 9 is reported as 128 + 9 = 137.
  EXPECT_EQ(result.exitStatus, 128 + 9);
}

TEST(SystemProcessRunner, TakesTheProgramNameLiterally) {
  for (const char* program : {"", "no-such-program-velmo", "sh -c true", "/nonexistent/sh"}) {
    EXPECT_THROW(systemProcessRunner().run({program, {}, ""}), IoError) << program;
  }
}

TEST(SystemProcessRunner, PassesArgumentsWithoutAShell) {
  // printf repeats its format for each argument, so the bars show where one argument ends; "$HOME"
  // and the quotes arrive unexpanded.
  ProcessResult result = systemProcessRunner().run({"printf", {"%s|", "a b", "$HOME", "'q'"}, ""});
  EXPECT_EQ(result.standardOutput, "a b|$HOME|'q'|");
}

}  // namespace
}  // namespace velmo::util
