// Building and running generated C# with mcs and mono, for the tests that
// show a scaffold or a submission compiles and behaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace velmo::test_support {

/// Compiles the sources in their directory into the program; on failure the
/// test fails with the compiler's messages.
inline bool compileCSharp(const std::filesystem::path& directory,
                          const std::vector<std::string>& sources, const std::string& program) {
  std::string command = "cd " + velmo::test_support::shellQuote(directory.string()) +
                        " && mcs -out:" + velmo::test_support::shellQuote(program);
  for (const std::string& source : sources) velmo::test_support::appendQuoted(command, source);
  command += " > mcs.log 2>&1";
  if (velmo::test_support::runCommand(command) == 0) return true;
  ADD_FAILURE() << command << "\n" << velmo::test_support::readFile(directory / "mcs.log");
  return false;
}

/// Runs the program with mono in the directory; its exit status. Standard
/// output and standard error go to mono.out and mono.err there.
inline int runMono(const std::filesystem::path& directory, const std::string& program) {
  return velmo::test_support::runCommand(
      "cd " + velmo::test_support::shellQuote(directory.string()) + " && mono " +
      velmo::test_support::shellQuote(program) + " > mono.out 2> mono.err < /dev/null");
}

}  // namespace velmo::test_support
