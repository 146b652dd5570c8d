// The internal queries: the workspace root, or one value of one of the four
// configuration and state files. They change nothing.
#pragma once

#include <string>

#include "velmo/config/context.h"

namespace velmo::commands {

/// Prints the workspace root the command runs in.
void printRoot(config::Context& context);

/// Print one value of velmo.ini / .velmo/config, expanded as getProp returns it.
void getopt(config::Context& context, const std::string& section, const std::string& key);
void getstate(config::Context& context, const std::string& section, const std::string& key);

/// The same for a problem's problem.ini / .velmoproblem/config; "No such
/// problem" when the problem has no .velmoproblem directory.
void probgetopt(config::Context& context, const std::string& problemId, const std::string& section,
                const std::string& key);
void probgetstate(config::Context& context, const std::string& problemId,
                  const std::string& section, const std::string& key);

}  // namespace velmo::commands
