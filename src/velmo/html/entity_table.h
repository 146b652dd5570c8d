// The named character references of HTML5 ("amp;" -> "&").
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmo::html {

/// The UTF-8 text a reference name stands for; the name is given without the
/// "&" and with its ";" ("amp;"), or without ";" for the legacy names that may
/// stand without it ("amp").
std::optional<std::string_view> findEntity(std::string_view name);

/// The longest reference name, ";" included.
inline constexpr std::size_t kLongestEntityName = 32;

}  // namespace velmo::html
