// The configuration file text format: parsing, rendering, look-up with the
// DEFAULT fallback and %(name)s expansion. Pure functions over values.
//
// Option names given to a look-up or to setOption are lower-cased (simple
// Unicode mapping); names read from a file are kept as written. Section names
// are compared exactly.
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
  /// Holds an empty DEFAULT from the start, as emptyIniConfig() does.
  std::map<std::string, Options> sections = {{"DEFAULT", {}}};
  /// A look-up that misses the section or the option takes it from DEFAULT.
  bool defaultFallback = true;
  /// 0: plain look-up; otherwise look-ups expand references up to this depth.
  int expansionDepth = 0;
};

/// One empty DEFAULT section, lower-casing names, DEFAULT fallback, plain access.
IniConfig emptyIniConfig();

/// The start value with the text's sections merged in; a syntax error gives a
/// ParseError located "lexer" (a malformed line) or "parser" (a continuation
/// line that extends no option).
Result<IniConfig, ConfigError> parseIniText(const IniConfig& start, std::string_view text);

/// Sections and options in code-point order, "name: value", further lines of a
/// value indented by four spaces (a CR in a value breaks the line like a LF),
/// an empty line after each section, an empty DEFAULT left out.
std::string renderIniText(const IniConfig& config);

/// lookupOption or lookupExpanded, as the config's expansionDepth says.
Result<std::string, ConfigError> lookup(const IniConfig& config, std::string_view section,
                                        std::string_view option);

/// The stored text, falling back to DEFAULT; NoSection or NoOption located
/// "get (section/option)".
Result<std::string, ConfigError> lookupOption(const IniConfig& config, std::string_view section,
                                              std::string_view option);

/// As lookupOption, with "%%" read as "%" and "%(name)s" replaced by the
/// expanded value of name (same section first, then DEFAULT). The requested
/// value is the first of at most `depth` levels. Failures of the expansion are
/// InterpolationErrors located "interpolatingAccess".
Result<std::string, ConfigError> lookupExpanded(int depth, const IniConfig& config,
                                                std::string_view section, std::string_view option);

/// Stores the value verbatim under the lower-cased option name; the section
/// must exist (NoSection located "set (section/option)"), DEFAULT always does.
Result<IniConfig, ConfigError> setOption(const IniConfig& config, std::string_view section,
                                         std::string_view option, std::string_view value);

/// Adds an empty section; SectionAlreadyExists located "add_section" if present.
Result<IniConfig, ConfigError> addSection(const IniConfig& config, std::string_view section);

}  // namespace velmo::config
