// The problem identifier that `checkout` and `archive` take from the command
// line: a path below the workspace root, possibly with inner "/".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::commands {

/// The argument without the "/" and "\" at its end and then at its start;
/// inner separators stay.
std::string trimSeparators(std::string_view argument);

/// The problem folder <root>/<id> when it holds a problem.ini that is not a
/// directory (links followed) and lies strictly inside the root. An identifier
/// that is empty or has a "." or ".." component ("/" and "\" both separate
/// components) names no problem, and neither does one that a symbolic link
/// leads out of the workspace.
std::optional<std::filesystem::path> findProblemDirectory(const std::filesystem::path& root,
                                                          std::string_view problemId);

/// Whether `inner` is `outer` itself or lies below it, comparing components
/// (both without "." or ".." components and without a trailing separator).
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace velmo::commands
