// Text-file reads inside a command: undecodable text stops the command.
#pragma once

#include <filesystem>
#include <string>

namespace velmo::config {

/// The file's UTF-8 text; invalid UTF-8 stops the command with the decoding
/// message (CommandError); I/O failures throw util::IoError.
std::string readTextFileOrThrow(const std::filesystem::path& path);

}  // namespace velmo::config
