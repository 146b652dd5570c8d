/*
 * Locates, loads and registers the workspace configuration through the context, which holds the
 * loaded file. The getters fetch the handle through readVelmoConfig on each call, so the path is
 * decided in one place.
 */
#include "velmo/config/workspace_config.h"

#include <utility>

namespace velmo::config {

std::filesystem::path velmoConfigPath(const Context& context) {
  return context.root() / "velmo.ini";
}

ConfigFileHandle readVelmoConfig(Context& context) {
  return context.readConfigFile(velmoConfigPath(context));
}

// getProp gets no fallback here, so a missing section or option is thrown as an error.
std::string getDefaultLanguage(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return context.getProp<std::string>(config, "core", "language");
}

std::vector<std::string> getFeatures(Context& context) {
  ConfigFileHandle config = readVelmoConfig(context);
  return context.getProp<std::vector<std::string>>(config, "core", "features");
}

ConfigFileHandle createVelmoConfig(Context& context, IniConfig content) {
  return context.createConfigFile(velmoConfigPath(context), std::move(content));
}

}  // namespace velmo::config
