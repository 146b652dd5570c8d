// Internal to the sample-tests library: how the files of a test directory are
// found and read.
#pragma once

#include <filesystem>
#include <string>

namespace velmo::sample_tests::detail {

/// Whether something other than a directory is at the path (links followed);
/// a status that cannot be read counts as nothing there.
bool isExistingFile(const std::filesystem::path& path);

/// The whole file as text; unreadable or undecodable text throws util::IoError.
std::string readWholeText(const std::filesystem::path& path);

}  // namespace velmo::sample_tests::detail
