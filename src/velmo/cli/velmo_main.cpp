/*
 * Carries one run of the tool from the raw arguments to the exit status. The parsed outcome is
 * either printed, as help on standard output or a usage error on standard error, or run by
 * runParsed, which first settles the workspace root. Exceptions that get past the command handling
 * end in one report line and status 1, and velmoMain flushes standard output before a remaining
 * status is returned.
 */
#include "velmo/cli/velmo_main.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmo/cli/command_runner.h"
#include "velmo/cli/command_table.h"
#include "velmo/cli/exit_status.h"
#include "velmo/cli/option_parser.h"
#include "velmo/cli/workspace_discovery.h"
#include "velmo/config/config_error.h"
#include "velmo/util/console.h"

namespace velmo::cli {
namespace {

void writeAll(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int reportUnexpected(std::string_view text) {
  // Keep what the command printed ahead of the report in a shared terminal.
  std::fflush(stdout);
  std::string line = "velmo: ";
  line += text;
  line += '\n';
  writeAll(stderr, line);
  return kExitUnexpected;
}

int runParsed(const ParsedCommand& parsed) {
  const std::filesystem::path cwd = currentDirectory();
  const std::optional<std::filesystem::path> root = findWorkspaceRoot(cwd);
  // init is the one command that needs the root to be absent; it runs with the current directory
  // as its root.
  if (parsed.command->name == "init") {
    if (root) {
      util::putTextLn("Velmo directory already initialized");
      return kExitFailure;
    }
    return runInWorkspace(parsed.command->entry.action, parsed.arguments, cwd);
  }
  if (!root) {
    util::putTextLn(cwd.native() + " is not a valid velmo directory");
    return kExitFailure;
  }
  const commands::CommandEntry& entry = parsed.command->entry;
  if (entry.action != nullptr) return runInWorkspace(entry.action, parsed.arguments, *root);
  // Entries without an action come here, so direct must be set. Other exceptions travel on to
  // runCommandLine.
  try {
    entry.direct(*root, parsed.arguments);
  } catch (const config::CommandError& error) {
    util::putTextLn(config::describeError(error.error()));
    return kExitFailure;
  }
  return kExitSuccess;
}

int runCommandLine(int argc, const char* const* argv) {
  try {
    // With argc 0 there is no program name to skip, and the range must stay empty instead of
    // starting past its end.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseOutcome outcome = parseCommandLine(commandLineInfo(), arguments);
    if (const auto* help = std::get_if<HelpRequest>(&outcome)) {
      writeAll(stdout, help->text);
      return kExitSuccess;
    }
    if (const auto* usage = std::get_if<UsageError>(&outcome)) {
      writeAll(stderr, usage->message + "\n\n" + usage->help);
      return kExitUsage;
    }
    return runParsed(std::get<ParsedCommand>(outcome));
  } catch (const std::exception& failure) {
    return reportUnexpected(failure.what());
  } catch (...) {
    return reportUnexpected("unknown failure");
  }
}

}  // namespace

int velmoMain(int argc, const char* const* argv) {
  const int status = runCommandLine(argc, argv);
  // Usage errors share the value 1 and return here too; they wrote to standard error only, so no
  // output of theirs waits for the flush.
  if (status == kExitUnexpected) return status;  // reported already
  // Output still buffered (the help text) must reach standard output as well:
  // a failed write is a failure, never success.
  try {
    util::flushStandardOutput();
  } catch (const std::exception& failure) {
    return reportUnexpected(failure.what());
  }
  return status;
}

}  // namespace velmo::cli
