/*
 * Locates the workspace by climbing from a starting directory towards the file-system root, and
 * reads the process's working directory.
 */
#include "velmo/cli/workspace_discovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "velmo/util/io_error.h"

namespace velmo::cli {
namespace {

bool isDirectory(const std::filesystem::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<std::filesystem::path> findWorkspaceRoot(const std::filesystem::path& directory) {
  std::filesystem::path current = directory;
  for (bool first = true;; first = false) {
    std::filesystem::path parent = current.parent_path();
    // The root is its own parent, so without this test the climb would not end.
    if (parent == current || parent.empty()) return std::nullopt;
    if (isDirectory(current / ".velmo")) {
      // Starting from /home/u/ws/sum with .velmo in /home/u/ws, the second round returns
      // "/home/u/ws/".
      if (first) return current;
      return current / "";
    }
    current = parent;
  }
}

std::filesystem::path currentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means the buffer is too small, so it grows to 512, 1024 and so on until the path and
  // its terminator fit.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      throw util::IoError(std::string("cannot read the working directory: ") +
                          std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

}  // namespace velmo::cli
