// UTF-8 text files, atomic replacement and the text form of paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "velmo/types/result.h"

namespace velmo::util {

/// The whole file as UTF-8 text, unchanged; an undecodable byte gives the error
/// "Cannot decode byte '\xNN': ... Invalid UTF-8 stream". I/O failures throw IoError.
Result<std::string> readTextFile(const std::filesystem::path& path);

/// Writes the bytes straight to the file (created or truncated). Throws IoError.
void writeTextFile(const std::filesystem::path& path, std::string_view text);

/// Writes through a temporary file in the same directory renamed over the
/// target, keeping the target's mode. Throws IoError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

/// "/" for an absolute path, each directory followed by "/", then the file name.
std::string pathToText(const std::filesystem::path& path);

}  // namespace velmo::util

namespace velmo::util {

/// Appends the text to the file (created if absent). Throws IoError.
void appendTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace velmo::util
