/*
 * Builds, describes and throws the errors of the command channel. Both throw helpers end in
 * CommandError, which renders its description once at construction. Messages of the tool itself
 * use OtherProblem and are shown bare; the other kinds are shown with kind, text and location.
 */
#include "velmo/config/config_error.h"

#include "velmo/util/escaped_text.h"

namespace velmo::config {
namespace {

const char* kindName(ConfigErrorKind kind) {
  switch (kind) {
    case ConfigErrorKind::ParseError:
      return "ParseError";
    case ConfigErrorKind::SectionAlreadyExists:
      return "SectionAlreadyExists";
    case ConfigErrorKind::NoSection:
      return "NoSection";
    case ConfigErrorKind::NoOption:
      return "NoOption";
    case ConfigErrorKind::OtherProblem:
      return "OtherProblem";
    case ConfigErrorKind::InterpolationError:
      return "InterpolationError";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "OtherProblem";
}

}  // namespace

ConfigError messageError(std::string message) {
  return ConfigError{ConfigErrorKind::OtherProblem, std::move(message), ""};
}

std::string describeError(const ConfigError& error) {
  if (error.kind == ConfigErrorKind::OtherProblem) return error.text;
  return std::string("Config parser error: (") + kindName(error.kind) + " " +
         util::quoteText(error.text) + "," + util::quoteText(error.location) + ")";
}

CommandError::CommandError(ConfigError error)
    : error_(std::move(error)), what_(describeError(error_)) {}

void throwError(ConfigError error) { throw CommandError(std::move(error)); }

void throwMessage(std::string message) { throwError(messageError(std::move(message))); }

}  // namespace velmo::config
