/*
 * Renders, reads and changes INI contents held as nested maps. Changes work on a copy: addSection
 * and setOption leave the given config alone and return a new one or an error. Reading through
 * lookup picks plain or expanding access; the latter fetches the stored text with lookupOption and
 * runs an Expansion on it, which calls lookupExpanded again for each reference with one level
 * less. The falling depth makes a circle of references end in an error instead of endless
 * recursion.
 */
#include "velmo/config/ini_config.h"

#include <vector>

#include "velmo/config/ini_syntax_error.h"
#include "velmo/types/unicode.h"

namespace velmo::config {
namespace {

constexpr std::string_view kDefaultSection = "DEFAULT";
constexpr std::string_view kInterpolationLocation = "interpolatingAccess";

ConfigError interpolationError(std::string text) {
  return ConfigError{ConfigErrorKind::InterpolationError, std::move(text),
                     std::string(kInterpolationLocation)};
}

// Writes a value's further lines indented. A CR, alone or before a LF, breaks
// the line like a LF: written raw it would end the line when the file is read
// and let the rest of the value stand as a line of its own.
void appendValue(std::string& out, std::string_view value) {
  // CR LF counts as one break, so "a\r\nb" becomes "a", a line end, four spaces and "b"; taken
  // separately, the two characters would add a line of blanks.
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += "\n    ";
    } else {
      out += c;
    }
  }
}

// Expands one value scanned from left to right; stops at the first failure.
class Expansion {
 public:
  // Of the text passed in, only source_ is a copy. The config, section and value are used in place
  // and must outlive the object; lookupExpanded runs it while its own stored text is still alive.
  Expansion(int depth, const IniConfig& config, std::string_view section, std::string_view option,
            std::string_view value)
      : depth_(depth),
        config_(config),
        section_(section),
        source_(std::string(section) + "/" + std::string(option)),
        value_(value) {}

  // "100%% %(x)s" with x stored as "5" gives "100% 5". A lone "%", as in "50% off", is a syntax
  // error, so a literal "%" has to be doubled in the stored text.
  Result<std::string, ConfigError> run() {
    std::string out;
    std::size_t i = 0;
    while (i < value_.size()) {
      if (value_[i] != '%') {
        out += value_[i++];
        continue;
      }
      if (i + 1 == value_.size()) return syntaxError(i, detail::kEndOfInput, "\"%(\"");
      if (value_[i + 1] == '%') {
        out += '%';
        i += 2;
        continue;
      }
      if (value_[i + 1] != '(')
        return syntaxError(i, detail::doubleQuotedCharAt(value_, i + 1), "\"%(\"");
      const std::size_t nameStart = i + 2;
      if (nameStart == value_.size())
        return syntaxError(nameStart, detail::kEndOfInput, "interpolation name");
      if (value_[nameStart] == ')') return syntaxError(nameStart, "\")\"", "interpolation name");
      const std::size_t close = value_.find(')', nameStart);
      if (close == std::string_view::npos)
        return syntaxError(value_.size(), detail::kEndOfInput, "end of interpolation name");
      if (close + 1 == value_.size()) return syntaxError(close, detail::kEndOfInput, "\")s\"");
      if (value_[close + 1] != 's')
        return syntaxError(close, detail::doubleQuotedCharAt(value_, close + 1), "\")s\"");
      const std::string_view name = value_.substr(nameStart, close - nameStart);
      // The search starts again from the requested section even if the current value came from
      // DEFAULT, so a DEFAULT value can refer to options that sections set differently. The result
      // arrives fully expanded and is appended without another scan, so a "%" in it starts no new
      // reference.
      Result<std::string, ConfigError> referenced =
          lookupExpanded(depth_ - 1, config_, section_, name);
      // A failed nested expansion passes its text on, so the innermost cause is what gets
      // reported; a missing section or option becomes an error that names the reference.
      if (!referenced) {
        if (referenced.error().kind == ConfigErrorKind::InterpolationError)
          return unexpected(interpolationError(referenced.error().text));
        return unexpected(interpolationError("unresolvable interpolation reference to \"" +
                                             std::string(name) + "\""));
      }
      out += *referenced;
      i = close + 2;
    }
    return out;
  }

 private:
  // The offset counts within the value, not within a file; source_, such as "cpp/clang_options",
  // tells which value is meant.
  Unexpected<ConfigError> syntaxError(std::size_t offset, std::string_view unexpectedItem,
                                      std::string expected) const {
    return unexpected(interpolationError(detail::syntaxErrorText(
        source_, detail::positionAt(value_, offset), unexpectedItem, {std::move(expected)})));
  }

  int depth_;
  const IniConfig& config_;
  std::string_view section_;
  std::string source_;
  std::string_view value_;
};

}  // namespace

IniConfig emptyIniConfig() { return IniConfig{}; }

std::string renderIniText(const IniConfig& config) {
  std::string out;
  for (const auto& [name, options] : config.sections) {
    if (name == kDefaultSection && options.empty()) continue;
    out += '[';
    out += name;
    out += "]\n";
    for (const auto& [key, value] : options) {
      out += key;
      out += ": ";
      appendValue(out, value);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

Result<std::string, ConfigError> lookup(const IniConfig& config, std::string_view section,
                                        std::string_view option) {
  if (config.expansionDepth > 0)
    return lookupExpanded(config.expansionDepth, config, section, option);
  return lookupOption(config, section, option);
}

Result<std::string, ConfigError> lookupOption(const IniConfig& config, std::string_view section,
                                              std::string_view option) {
  const std::string key = types::toLowerSimple(option);
  const auto found = config.sections.find(std::string(section));
  if (found != config.sections.end()) {
    const auto value = found->second.find(key);
    if (value != found->second.end()) return value->second;
  }
  if (config.defaultFallback) {
    const auto defaults = config.sections.find(std::string(kDefaultSection));
    if (defaults != config.sections.end()) {
      const auto value = defaults->second.find(key);
      if (value != defaults->second.end()) return value->second;
    }
  }
  std::string location = "get (" + std::string(section) + "/" + key + ")";
  if (found == config.sections.end())
    return unexpected(
        ConfigError{ConfigErrorKind::NoSection, std::string(section), std::move(location)});
  return unexpected(ConfigError{ConfigErrorKind::NoOption, key, std::move(location)});
}

Result<std::string, ConfigError> lookupExpanded(int depth, const IniConfig& config,
                                                std::string_view section, std::string_view option) {
  // Depth 1 is enough for a value without references; a reference in it asks for depth 0 and fails
  // here. If a refers to b and b to a, depth 3 reads a, b and a, then stops with this error.
  if (depth < 1) return unexpected(interpolationError("maximum interpolation depth exceeded"));
  Result<std::string, ConfigError> stored = lookupOption(config, section, option);
  if (!stored) return stored;
  return Expansion(depth, config, section, option, *stored).run();
}

Result<IniConfig, ConfigError> setOption(const IniConfig& config, std::string_view section,
                                         std::string_view option, std::string_view value) {
  const std::string name(section);
  // DEFAULT needs no check, since operator[] below creates it when absent.
  if (name != kDefaultSection && !config.sections.contains(name)) {
    return unexpected(ConfigError{ConfigErrorKind::NoSection, name,
                                  "set (" + name + "/" + std::string(option) + ")"});
  }
  IniConfig result = config;
  result.sections[name][types::toLowerSimple(option)] = std::string(value);
  return result;
}

Result<IniConfig, ConfigError> addSection(const IniConfig& config, std::string_view section) {
  const std::string name(section);
  if (config.sections.contains(name))
    return unexpected(ConfigError{ConfigErrorKind::SectionAlreadyExists, name, "add_section"});
  IniConfig result = config;
  result.sections.emplace(name, IniConfig::Options{});
  return result;
}

}  // namespace velmo::config
