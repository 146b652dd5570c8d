// The workspace configuration file velmo.ini, which users edit and the tool
// only reads after init has created it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "velmo/config/context.h"
#include "velmo/config/ini_config.h"

namespace velmo::config {

/// <root>/velmo.ini.
std::filesystem::path velmoConfigPath(const Context& context);

/// Loads velmo.ini once per command; a missing file is an IoError.
ConfigFileHandle readVelmoConfig(Context& context);

/// core.language unchanged, with no default.
std::string getDefaultLanguage(Context& context);

/// core.features as a list of names in file order (an empty value gives one
/// empty name), with no default.
std::vector<std::string> getFeatures(Context& context);

/// Registers a new velmo.ini with the content ("File ... already exists" when
/// it is loaded already).
ConfigFileHandle createVelmoConfig(Context& context, IniConfig content);

}  // namespace velmo::config
