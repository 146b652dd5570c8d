// The init command: turns the working directory into a workspace.
#pragma once

#include "velmo/commands/system_compiler_probe.h"
#include "velmo/config/context.h"
#include "velmo/util/process.h"

namespace velmo::commands {

/// Probes the system compiler, registers the default velmo.ini and
/// .velmo/config (written back by the runner), unpacks the header tree and the
/// sample library, writes both copies of every built-in template and prints
/// "Initialized velmo directory at <root>". I/O failures throw util::IoError.
void initWorkspace(config::Context& context, bool useSystemHeaders,
                   const util::ProcessRunner& runner = util::systemProcessRunner(),
                   const EnvironmentLookup& environment = systemEnvironment);

}  // namespace velmo::commands
