// Whole-file reads and writes of the builder, failing loudly: a file that
// cannot be read or written is an exception, never a silent empty text.
#pragma once

#include <string>
#include <string_view>

namespace velmo::internal {

/// The bytes of the file at path. Throws std::runtime_error
/// "File not found: " + path when it cannot be opened or read.
std::string readFile(const std::string &path);

/// Creates or truncates the file and writes bytes. Throws std::runtime_error
/// when that fails.
void writeFile(const std::string &path, std::string_view bytes);

/// Replaces the file at path by one holding bytes, through a temporary file
/// in the same directory and a rename, so the old file stays whole until the
/// new one is complete. An existing file's permission bits are kept. Throws
/// std::runtime_error when that fails, leaving the old file as it was.
void replaceFile(const std::string &path, std::string_view bytes);

} // namespace velmo::internal
