// The fixed contents of the state and problem files the tool creates. Each
// holds the section that later writes need, since setProp makes no section.
#pragma once

#include "velmo/config/ini_config.h"

namespace velmo::config {

/// .velmo/config of a new workspace: [core] problem = "" (no active problem).
const IniConfig& defaultVelmoState();

/// problem.ini of a new problem: [problem] double_precision = "0.000001".
const IniConfig& defaultProblemConfig();

/// .velmoproblem/config of a new problem: [problem] language = "c++".
const IniConfig& defaultProblemState();

}  // namespace velmo::config
