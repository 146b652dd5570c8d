// Copies of a file's bytes and permission bits, as the test directory and the
// simple submission make them.
#pragma once

#include <filesystem>

namespace velmo::testing {

/// Opens the source first, then creates or truncates the target, copies every
/// byte unchanged and applies the source's permission bits (a failure of that
/// last step is ignored). Other failures throw std::filesystem::filesystem_error.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& target);

/// copyFile to the directory joined with the source's full file name.
void copyFileToDir(const std::filesystem::path& source, const std::filesystem::path& directory);

}  // namespace velmo::testing
