// Helpers of the template tests: running a shell command, with the shared
// fresh directory per test and file access.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace velmo::testing {

/// Runs the command through the shell; its exit status, or -1 when it did not
/// exit normally.
inline int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The text quoted as one word for the shell.
inline std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

/// Appends a blank and the word quoted for the shell to the command.
inline void appendQuoted(std::string& command, std::string_view word) {
  command += ' ';
  command += shellQuote(word);
}

}  // namespace velmo::testing
