#include "velmo/commands/init.h"

#include "velmo/config/default_contents.h"
#include "velmo/config/default_velmo_config.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_state.h"
#include "velmo/templates/resource_archive.h"
#include "velmo/templates/template_store.h"
#include "velmo/util/console.h"
#include "velmo/util/text_file.h"

namespace velmo::commands {

void initWorkspace(config::Context& context, bool useSystemHeaders,
                   const util::ProcessRunner& runner, const EnvironmentLookup& environment) {
  const std::filesystem::path& root = context.root();
  // The probe runs whatever the switch says, so both kinds of workspace see
  // the same machine.
  config::SystemCompilerInfo compiler = probeSystemCompiler(runner, environment);
  config::createVelmoConfig(context,
                            config::makeDefaultVelmoConfig(root, useSystemHeaders, compiler));
  config::createVelmoState(context, config::defaultVelmoState());
  templates::extractResourceArchive(root);
  // .velmo appears only here, so a failure before this point leaves a
  // directory where init can simply be run again.
  templates::writeAllTemplateCopies(root);
  util::putTextLn("Initialized velmo directory at " + util::pathToText(root));
}

}  // namespace velmo::commands
