// Finding the workspace a command runs in.
#pragma once

#include <filesystem>
#include <optional>

namespace velmo::cli {

/// The nearest of `directory` and its ancestors that holds a `.velmo`
/// directory (symbolic links followed); the file-system root is never
/// examined. `directory` itself comes back as given; an ancestor comes back
/// with a final "/". Only inspects the file system.
std::optional<std::filesystem::path> findWorkspaceRoot(const std::filesystem::path& directory);

/// The working directory as the operating system reports it; throws
/// util::IoError when it cannot be read (for instance after its removal).
std::filesystem::path currentDirectory();

}  // namespace velmo::cli
