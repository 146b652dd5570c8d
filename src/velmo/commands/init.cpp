#include "velmo/commands/init.h"

#include <cerrno>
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

void moveIntoPlace(const fs::path& staging, const fs::path& hidden) {
  // Never over a .velmo that another init has put there meanwhile.
  if (!util::renameWithoutReplacing(staging, hidden)) {
    util::throwIoError(util::pathToText(hidden), "rename", EEXIST);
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
  templates::extractResourceArchive(root);

  // A folder with .velmo is a workspace, so .velmo appears last and whole:
  // an init stopped before that point leaves a folder where init runs again.
  const fs::path staging = freshStagingFolder(root);
  try {
    templates::writeAllTemplateCopies(root, staging);
    config::ConfigFileHandle settings = config::createVelmoConfig(
        context, config::makeDefaultVelmoConfig(root, useSystemHeaders, compiler));
    context.flushConfigFile(settings);
    context.flushConfigFile(
        context.createConfigFile(staging / "config", config::defaultVelmoState()));
    moveIntoPlace(staging, root / ".velmo");
  } catch (...) {
    (void)util::removeTree(staging);
    throw;
  }
  util::putTextLn("Initialized velmo directory at " + util::pathToText(root));
}

}  // namespace velmo::commands
