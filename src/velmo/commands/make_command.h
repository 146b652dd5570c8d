// The `make` command: refresh the active problem's tests, then prepare the
// file to submit with the problem's language.
#pragma once

#include <filesystem>
#include <string>

namespace velmo::config {
class Context;
}

namespace velmo::commands {

struct CommandArguments;

/// The submission step of the problem's language, option `language` of its
/// state file; "Unsupported programming language <name>" for an unknown one.
void prepareSubmission(config::Context& context, const std::string& problemId,
                       const std::filesystem::path& problemDir);

/// Refreshes the test directory, then runs prepareSubmission; the refresh
/// stays when the submission step fails. Takes no arguments.
void makeCommand(config::Context& context, const CommandArguments& arguments);

}  // namespace velmo::commands
