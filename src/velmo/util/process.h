// Running a program directly (no shell) and capturing what it prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo::util {

struct ProcessRequest {
  /// Found through PATH unless it holds a "/"; never interpreted by a shell.
  std::string program;
  std::vector<std::string> arguments;
  /// Written to the program's standard input, which is then closed.
  std::string input;
};

struct ProcessResult {
  /// The exit status, or 128 + the signal number when a signal ended the program.
  int exitStatus = 0;
  bool killedBySignal = false;
  std::string standardOutput;
  std::string standardError;
};

/// The seam through which the tool starts programs, so tests can fake them.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  /// Runs the program to its end, in the tool's working directory and
  /// environment, reading both outputs while it runs. Throws IoError when the
  /// program cannot be started or its pipes fail.
  virtual ProcessResult run(const ProcessRequest& request) const = 0;
};

/// The runner that starts real processes.
const ProcessRunner& systemProcessRunner();

}  // namespace velmo::util
