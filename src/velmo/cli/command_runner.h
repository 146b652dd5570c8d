// Runs one command action in a fresh context and turns its outcome into what
// the user sees: configuration written back only after success, the running
// executable recorded in the workspace, one error line after failure.
#pragma once

#include <filesystem>

#include "velmo/commands/command.h"

namespace velmo::cli {

/// Runs the action on a fresh context for `root`. After success the modified
/// configuration files are written back; after success or a command error the
/// executable path is recorded. A command error is printed on standard output
/// and gives kExitFailure; success gives kExitSuccess. Any other exception
/// passes through with nothing written back and nothing recorded.
int runInWorkspace(commands::CommandAction action, const commands::CommandArguments& arguments,
                   const std::filesystem::path& root);

/// Replaces <root>/.velmo/velmoExe.txt atomically with the absolute path of
/// the running executable, without a line feed. Failures are dropped: the
/// previous file, if any, stays as it was.
void recordExecutablePath(const std::filesystem::path& root) noexcept;

}  // namespace velmo::cli
