// Finds a definition of main in a C++ source without parsing it, so that a
// failed submission can say which library source brought a second main.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo::cpp {

/// True when the text defines a function main at namespace level: the word
/// main outside comments, literals and braces, not after "::" or ".", then a
/// parenthesised list and "{", "try" or "->". Preprocessor lines count as code.
bool definesMain(std::string_view text);

/// The first of the files that defines main; files that are not regular,
/// unreadable or not UTF-8 are passed over.
std::optional<std::filesystem::path> findSourceDefiningMain(
    const std::vector<std::filesystem::path>& files);

}  // namespace velmo::cpp
