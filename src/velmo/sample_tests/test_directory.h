// The refresh of a problem's test directory <problem>/.velmoproblem/test from
// the inputs, expected outputs and skip markers of the problem folder, and the
// test list written there.
#pragma once

#include <filesystem>
#include <string>

namespace velmo::config {
class Context;
}

namespace velmo::sample_tests {

/// Creates the test directory, removes everything in it but testList.txt,
/// report.txt, previousReport.txt and velmoExe.txt, copies every *.in of the
/// problem folder and every *.out as *.etalon, rewrites testList.txt (tests
/// that failed in orderingReport first, then by name; "Skip" for tests with a
/// *.skip marker) and
/// writes the running executable's path to velmoExe.txt. Inputs and outputs
/// that unusableTestFileName refuses are left out, each with a warning line on
/// standard error. A symbolic link in the place of .velmoproblem or of the
/// test directory is refused, nothing removed through it. File-system
/// failures (an input that is not a regular file among them) escape as
/// util::IoError; what was done before them stays done.
void refreshTestDirectory(const std::filesystem::path& problemDir);

/// The refresh as a step over the active problem (see withProblem); the
/// identifier is not used.
void updateTests(config::Context& context, const std::string& problemId,
                 const std::filesystem::path& problemDir);

}  // namespace velmo::sample_tests
