#include "velmo/cli/command_runner.h"

#include <exception>
#include <optional>
#include <string>

#include "velmo/cli/exit_status.h"
#include "velmo/config/config_error.h"
#include "velmo/config/context.h"
#include "velmo/util/console.h"
#include "velmo/util/text_file.h"

namespace velmo::cli {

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
    util::writeTextFile(root / ".velmo" / "velmoExe.txt", executable.native());
  } catch (const std::exception&) {
    // A missing or read-only .velmo must not change the command's outcome.
  }
}

}  // namespace velmo::cli
