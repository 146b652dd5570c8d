// Running a user's shell command line, the way the test builders need it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace velmo::sample_tests {

/// Runs a command line in a directory and gives its exit code: the exit status,
/// or the negated number of the signal that ended it.
using ShellRunner =
    std::function<int(const std::string& command, const std::filesystem::path& directory)>;

/// Runs "/bin/sh -c command" in the directory and waits for it. The child
/// shares the tool's standard streams, environment, open descriptors and
/// process group; the tool's buffered output is flushed first so that it
/// comes before the child's. A shell that cannot be started (or a directory
/// that cannot be entered) throws std::system_error.
int runShellCommand(const std::string& command, const std::filesystem::path& directory);

}  // namespace velmo::sample_tests
