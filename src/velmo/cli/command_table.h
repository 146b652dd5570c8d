// The whole command line of velmo as data: the sixteen sub-commands, their
// arguments, options and help texts, and the operation each one runs.
#pragma once

#include "velmo/cli/command_definition.h"

namespace velmo::cli {

/// The top level and its sixteen sub-commands, in the order of the help.
const ProgramDefinition& commandLineInfo();

}  // namespace velmo::cli
