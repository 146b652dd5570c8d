// Building and running generated C# with mcs and mono, for the tests that
// show a scaffold or a submission compiles and behaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "templates/test_support.h"

namespace velmo::testsupport {

/// Compiles the sources in their directory into the program; on failure the
/// test fails with the compiler's messages.
inline bool compileCSharp(const std::filesystem::path& directory,
                          const std::vector<std::string>& sources, const std::string& program) {
  std::string command = "cd " + velmo::testing::shellQuote(directory.string()) +
                        " && mcs -out:" + velmo::testing::shellQuote(program);
  for (const std::string& source : sources) velmo::testing::appendQuoted(command, source);
  command += " > mcs.log 2>&1";
  if (velmo::testing::runCommand(command) == 0) return true;
  ADD_FAILURE() << command << "\n" << velmo::testing::readFile(directory / "mcs.log");
  return false;
}

/// Runs the program with mono in the directory; its exit status. Standard
/// output and standard error go to mono.out and mono.err there.
inline int runMono(const std::filesystem::path& directory, const std::string& program) {
  return velmo::testing::runCommand("cd " + velmo::testing::shellQuote(directory.string()) +
                                    " && mono " + velmo::testing::shellQuote(program) +
                                    " > mono.out 2> mono.err < /dev/null");
}

}  // namespace velmo::testsupport
