#include "velmo/cli/command_runner.h"

#include <exception>
#include <optional>
#include <string>

#include "velmo/cli/exit_status.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/util/console.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"

namespace velmo::cli {
namespace {

bool holdsExactly(const std::filesystem::path& file, const std::string& text) {
  try {
    return util::readFileBytes(file) == text;
  } catch (const std::exception&) {
    return false;  // missing or unreadable: written anew
  }
}

}  // namespace

int runInWorkspace(commands::CommandAction action, const commands::CommandArguments& arguments,
                   const std::filesystem::path& root) {
  const std::optional<config::ConfigError> error =
      config::runVelmoM(root, [&](config::Context& context) { action(context, arguments); });
  recordExecutablePath(root);
  if (!error) return kExitSuccess;
  util::putTextLn(config::describeError(*error));
  return kExitFailure;
}

void recordExecutablePath(const std::filesystem::path& root) noexcept {
  try {
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path record = root / ".velmo" / "velmoExe.txt";
    // Every command records it, and a write waits for the disk: one that
    // would change nothing is left out.
    if (holdsExactly(record, executable.native())) return;
    util::writeTextFile(util::OwnFolder(root, ".velmo", util::MissingFolder::Fail),
                        record.filename().native(), executable.native());
  } catch (const std::exception&) {
    // A missing or read-only .velmo must not change the command's outcome.
  }
}

}  // namespace velmo::cli
