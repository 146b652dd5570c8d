// The workspace state file .velmo/config and the active problem it records.
// Nothing here writes to disk: the runner writes what a command changed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "velmo/config/context.h"
#include "velmo/config/ini_config.h"

namespace velmo::config {

/// <root>/.velmo/config.
std::filesystem::path velmoStatePath(const Context& context);

/// Loads the state file once per command.
ConfigFileHandle readVelmoState(Context& context);

/// Registers a new state file with the content ("File ... already exists" when
/// it is loaded already).
ConfigFileHandle createVelmoState(Context& context, IniConfig content);

/// Stores the identifier unchanged as core.problem; a file without the section
/// core stops the command with the missing-section error.
void setActiveProblem(Context& context, const std::string& problemId);

/// core.problem; an empty or missing value stops the command with the
/// no-active-problem message. The problem's folder is not looked at.
std::string getActiveProblem(Context& context);

/// core.problem, or nothing when it is empty or missing: for steps that work
/// with or without an active problem.
std::optional<std::string> findActiveProblem(Context& context);

}  // namespace velmo::config
