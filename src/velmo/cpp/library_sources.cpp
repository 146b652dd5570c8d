#include "velmo/cpp/library_sources.h"

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

#include "velmo/config/config_error.h"
#include "velmo/util/fs_helpers.h"
#include "velmo/util/text_file.h"

namespace velmo::cpp {
namespace {

namespace fs = std::filesystem;

using Identity = std::pair<dev_t, ino_t>;

void walk(const fs::path& directory, std::set<Identity>& ancestors, std::vector<fs::path>& files) {
  const std::vector<fs::path> entries = util::listDirectory(directory);
  // All status checks of a folder come before the walk descends.
  const std::vector<bool> isFile = util::mapIsFile(entries);
  const std::vector<bool> isDirectory = util::mapIsDirectory(entries);
  const std::vector<fs::path> subdirectories = util::selectFlagged(entries, isDirectory);
  for (const fs::path& file : util::selectFlagged(entries, isFile)) files.push_back(file);

  for (const fs::path& subdirectory : subdirectories) {
    // A link to an ancestor would make the walk endless; every other second
    // route to a folder is walked again.
    struct stat status;
    if (::stat(subdirectory.c_str(), &status) != 0) continue;
    const Identity identity{status.st_dev, status.st_ino};
    if (!ancestors.insert(identity).second) continue;
    walk(subdirectory, ancestors, files);
    ancestors.erase(identity);
  }
}

}  // namespace

bool hasCppExtension(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t start = name.find_first_not_of('.');
  if (start == std::string::npos) return false;
  const std::size_t lastDot = name.rfind('.');
  if (lastDot == std::string::npos || lastDot < start) return false;
  return name.compare(lastDot + 1, std::string::npos, "cpp") == 0;
}

std::vector<fs::path> listFilesRecursively(const fs::path& directory) {
  std::set<Identity> ancestors;
  struct stat status;
  if (::stat(directory.c_str(), &status) == 0) ancestors.insert({status.st_dev, status.st_ino});
  std::vector<fs::path> files;
  walk(directory, ancestors, files);
  return files;
}

std::vector<fs::path> collectLibrarySources(const fs::path& root) {
  const fs::path folder = root / "cpplib";
  if (!util::isDirectory(folder)) return {};
  std::vector<fs::path> sources;
  for (fs::path& file : listFilesRecursively(folder)) {
    if (!hasCppExtension(file)) continue;
    // The builder reads every source whole: a named pipe would keep it
    // waiting for a writer that never comes, and a device has no end.
    struct stat status;
    if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      config::throwMessage("Library source " + util::pathToText(file) + " is not a regular file");
    }
    sources.push_back(std::move(file));
  }
  return sources;
}

}  // namespace velmo::cpp
