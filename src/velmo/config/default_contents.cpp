/*
 * Builds three small INI contents, each on the first call that asks for it, and returns a
 * reference to the same constant on later calls.
 */
#include "velmo/config/default_contents.h"

#include <string_view>

#include "velmo/config/force_either.h"

namespace velmo::config {
namespace {

IniConfig oneOption(std::string_view section, std::string_view key, std::string_view value) {
  IniConfig content = forceEither(addSection(emptyIniConfig(), section));
  return forceEither(setOption(content, section, key, value));
}

}  // namespace

const IniConfig& defaultVelmoState() {
  static const IniConfig content = oneOption("core", "problem", "");
  return content;
}

const IniConfig& defaultProblemConfig() {
  static const IniConfig content = oneOption("problem", "double_precision", "0.000001");
  return content;
}

const IniConfig& defaultProblemState() {
  static const IniConfig content = oneOption("problem", "language", "c++");
  return content;
}

}  // namespace velmo::config
