// A copy of a file's bytes and permission bits to a path of its own, as the
// expected outputs of the test directory and the simple submission need it.
#pragma once

#include <filesystem>

namespace velmo::testing {

/// Opens the source first, then creates or truncates the target, copies every
/// byte unchanged and applies the source's permission bits without set-user-ID
/// and set-group-ID (a failure of that last step is ignored). A copy onto the
/// source itself is refused. Failures throw util::IoError.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace velmo::testing
