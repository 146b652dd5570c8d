#include "velmo/commands/init.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/default_contents.h"
#include "velmo/config/default_velmo_config.h"
#include "velmo/config/workspace_config.h"
#include "velmo/templates/resource_archive.h"
#include "velmo/templates/template_store.h"
#include "velmo/types/unicode.h"
#include "velmo/util/atomic_file.h"
#include "velmo/util/console.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::commands {
namespace {

namespace fs = std::filesystem;

/// The root is written into velmo.ini's clang_options, a list separated by
/// ","; a root that the file could not give back is refused up front.
void refuseUnstorableRoot(const fs::path& root) {
  const std::string& text = root.native();
  const std::string prefix = "Can't initialize velmo directory at " + util::pathToText(root);
  if (types::findInvalidUtf8(text)) config::throwMessage(prefix + ": its path is not valid UTF-8");
  if (text.find(',') != std::string::npos) {
    config::throwMessage(prefix + ": its path holds \",\", which separates the clang options");
  }
}

/// The folder that becomes .velmo once it holds everything; what an
/// interrupted init left there is discarded.
fs::path freshStagingFolder(const fs::path& root) {
  const fs::path staging = root / ".velmo.init";
  // Never through a link: one in its place is refused and left alone.
  if (util::isOwnFolder(staging)) {
    if (auto failure = util::removeTree(staging)) throw util::IoError(*failure);
  }
  util::createOwnFolder(staging);
  return staging;
}

/// Whether any entry, a dangling link too, has the name.
bool somethingAt(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void throwHiddenFolderTaken(const fs::path& hidden) {
  util::throwIoError(util::pathToText(hidden), "rename", EEXIST);
}

/// Start-up takes only a folder .velmo for a workspace; anything else there
/// (a file, a link) would stop init at its end, so it stops init before it
/// has written anything.
void refuseTakenHiddenFolder(const fs::path& hidden) {
  if (somethingAt(hidden)) throwHiddenFolderTaken(hidden);
}

void moveIntoPlace(const fs::path& staging, const fs::path& hidden) {
  // Never over a .velmo that another init has put there meanwhile.
  if (!util::renameWithoutReplacing(staging, hidden)) throwHiddenFolderTaken(hidden);
}

/// What stood at velmo.ini before this run: nothing, or something, with the
/// bytes when it was a file that could be read.
struct EarlierSettings {
  bool existed = false;
  std::optional<std::string> bytes;
};

EarlierSettings readEarlierSettings(const fs::path& path) {
  if (!somethingAt(path)) return {};
  EarlierSettings earlier{true, std::nullopt};
  try {
    earlier.bytes = util::readFileBytes(path);
  } catch (const std::exception&) {
    // Not a file, or unreadable: nothing to give back, and nothing removed.
  }
  return earlier;
}

/// A failed init writes no velmo.ini: the one it wrote goes, or gives way to
/// the earlier file's bytes. What cannot be given back stays, as removing it
/// would take a name that was there before the run.
void restoreSettings(const fs::path& path, const EarlierSettings& earlier) noexcept {
  try {
    if (earlier.bytes) {
      util::writeTextFile(path, *earlier.bytes);
    } else if (!earlier.existed && ::unlink(path.c_str()) == 0) {
      util::syncDirectory(path.parent_path());
    }
  } catch (const std::exception&) {
    // The failure of init is the one to report.
  }
}

}  // namespace

void initWorkspace(config::Context& context, bool useSystemHeaders,
                   const util::ProcessRunner& runner, const EnvironmentLookup& environment) {
  const fs::path& root = context.root();
  refuseUnstorableRoot(root);
  // The probe runs whatever the switch says, so both kinds of workspace see
  // the same machine.
  config::SystemCompilerInfo compiler = probeSystemCompiler(runner, environment);
  const fs::path hidden = root / ".velmo";
  refuseTakenHiddenFolder(hidden);
  const fs::path settingsPath = config::velmoConfigPath(context);
  const EarlierSettings earlier = readEarlierSettings(settingsPath);
  templates::extractResourceArchive(root);

  // A folder with .velmo is a workspace, so .velmo appears last and whole:
  // an init stopped before that point leaves a folder where init runs again.
  const fs::path staging = freshStagingFolder(root);
  bool settingsTouched = false;
  try {
    templates::writeAllTemplateCopies(root, staging);
    config::ConfigFileHandle settings = config::createVelmoConfig(
        context, config::makeDefaultVelmoConfig(root, useSystemHeaders, compiler));
    // velmo.ini is in place before .velmo, so that a killed init leaves no
    // workspace or a whole one; a failure from here on takes it back.
    settingsTouched = true;
    context.flushConfigFile(settings);
    context.flushConfigFile(
        context.createConfigFile(staging / "config", config::defaultVelmoState()));
    moveIntoPlace(staging, hidden);
  } catch (...) {
    // A staging folder that is gone became .velmo: the workspace is whole,
    // only the flush after the move failed, and it keeps its velmo.ini.
    if (settingsTouched && somethingAt(staging)) restoreSettings(settingsPath, earlier);
    (void)util::removeTree(staging);
    throw;
  }
  util::putTextLn("Initialized velmo directory at " + util::pathToText(root));
}

}  // namespace velmo::commands
