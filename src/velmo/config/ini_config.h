// The configuration file text format: parsing, rendering, look-up with the
// DEFAULT fallback and %(name)s expansion. Pure functions over values.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "velmo/config/config_error.h"
#include "velmo/types/result.h"

namespace velmo::config {

struct IniConfig {
  using Options = std::map<std::string, std::string>;
  /// std::map over UTF-8 bytes orders by code point, as the format requires.
  std::map<std::string, Options> sections;
  bool defaultFallback = true;
  /// 0: plain look-up; otherwise look-ups expand references up to this depth.
  int expansionDepth = 0;
};

/// One empty DEFAULT section, lower-casing names, DEFAULT fallback, plain access.
IniConfig emptyIniConfig();

Result<IniConfig, ConfigError> parseIniText(const IniConfig& start, std::string_view text);
std::string renderIniText(const IniConfig& config);

Result<std::string, ConfigError> lookup(const IniConfig& config, std::string_view section,
                                        std::string_view option);
Result<std::string, ConfigError> lookupOption(const IniConfig& config, std::string_view section,
                                              std::string_view option);
Result<std::string, ConfigError> lookupExpanded(int depth, const IniConfig& config,
                                                std::string_view section,
                                                std::string_view option);
Result<IniConfig, ConfigError> setOption(const IniConfig& config, std::string_view section,
                                         std::string_view option, std::string_view value);
Result<IniConfig, ConfigError> addSection(const IniConfig& config, std::string_view section);

}  // namespace velmo::config
