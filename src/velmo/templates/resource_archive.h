// The resource archive compiled into the executable: the header tree and the
// sample library folder of a new workspace.
#pragma once

#include <filesystem>

namespace velmo::templates {

/// Writes every entry of the resource archive below root (include/c++,
/// include/crt, include/clang-builtins, cpplib), creating directories and
/// replacing files of the same names; other files stay. Each file gets mode
/// rw-rw-r-- whatever the umask and the entry's modification time. Prints
/// nothing. Throws util::IoError on the first failure; what was written stays.
void extractResourceArchive(const std::filesystem::path& root);

}  // namespace velmo::templates
