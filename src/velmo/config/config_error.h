// The command's one error channel: a ConfigError carried by a CommandError.
#pragma once

#include <exception>
#include <string>

namespace velmo::config {

enum class ConfigErrorKind {
  ParseError,
  SectionAlreadyExists,
  NoSection,
  NoOption,
  OtherProblem,
  InterpolationError,
};

struct ConfigError {
  ConfigErrorKind kind = ConfigErrorKind::OtherProblem;
  std::string text;
  /// Empty for the tool's own messages (OtherProblem).
  std::string location;
};

/// An OtherProblem error with an empty location: the tool's own messages.
ConfigError messageError(std::string message);

/// What the runner prints: the message alone for OtherProblem, otherwise
/// "Config parser error: (Kind \"text\",\"location\")" with the text quoted.
std::string describeError(const ConfigError& error);

/// Thrown by a command step that fails; caught by catchError and the runner.
class CommandError : public std::exception {
 public:
  explicit CommandError(ConfigError error);
  const ConfigError& error() const { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ConfigError error_;
  std::string what_;
};

[[noreturn]] void throwError(ConfigError error);
[[noreturn]] void throwMessage(std::string message);

}  // namespace velmo::config
