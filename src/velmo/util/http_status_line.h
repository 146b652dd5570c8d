// The status line of an HTTP response, as a client's header callback sees it.
#pragma once

#include <optional>
#include <string_view>

namespace velmo::util {

/// The reason phrase when the line is a status line ("HTTP/" version, a blank,
/// three digits, then a blank and the phrase, or nothing); the line's CR LF
/// (or LF) is not part of it. Nothing for any other line.
std::optional<std::string_view> reasonPhrase(std::string_view headerLine);

}  // namespace velmo::util
