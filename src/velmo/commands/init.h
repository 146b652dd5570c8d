// The init command: turns the working directory into a workspace.
#pragma once

#include "velmo/commands/system_compiler_probe.h"
#include "velmo/config/context.h"
#include "velmo/util/process.h"

namespace velmo::commands {

/// Refuses a root whose path is not UTF-8 or holds "," (velmo.ini could not
/// give it back), probes the system compiler, unpacks the header tree and the
/// sample library, writes both copies of every built-in template, the default
/// velmo.ini and .velmo/config, and prints "Initialized velmo directory at
/// <root>". .velmo is made last, by renaming a complete .velmo.init into place,
/// so an interrupted init leaves no workspace and can be run again. A failed
/// init takes back the velmo.ini it wrote (an earlier one gets its bytes back);
/// something other than a folder at .velmo stops it before it writes anything.
/// I/O failures throw util::IoError.
void initWorkspace(config::Context& context, bool useSystemHeaders,
                   const util::ProcessRunner& runner = util::systemProcessRunner(),
                   const EnvironmentLookup& environment = systemEnvironment);

}  // namespace velmo::commands
