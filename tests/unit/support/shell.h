// Running commands through the shell, and quoting words for it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velmo::test_support {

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

/// The exit status of a finished shell, or -1 when it did not exit normally.
inline int exitStatusOf(int waitStatus) {
  return waitStatus != -1 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

/// Runs the command through the shell; its exit status, or -1 when it did not
/// exit normally.
inline int runCommand(const std::string& command) {
  return exitStatusOf(std::system(command.c_str()));
}

/// Runs the command through the shell and gives what it wrote on standard
/// output; its exit status (as runCommand gives it) goes to `status` when given.
inline std::string commandOutput(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int waitStatus = ::pclose(pipe);
  if (status != nullptr) *status = exitStatusOf(waitStatus);
  return output;
}

}  // namespace velmo::test_support
