#include "velmo/import/problem_staging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "velmo/util/atomic_file.h"
#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

// Names are unique among running processes, and the extension server's
// requests, by the process and a counter; a name left by a dead process is
// skipped (and removed by the next cleanup).
fs::path makeUniqueFolder(const fs::path& area) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const fs::path path = area / (std::to_string(::getpid()) + "." + std::to_string(counter++));
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    const int error = errno;
    if (error != EEXIST && error != EINTR) {
      util::throwIoError(util::pathToText(path), "mkdir", error);
    }
  }
}

}  // namespace

fs::path stagingArea(const fs::path& root) { return root / ".velmo" / "staging"; }

void removeStaleStagingFolders(const fs::path& root) { util::emptyOwnFolder(stagingArea(root)); }

StagingFolder::StagingFolder(const fs::path& root) {
  const fs::path area = stagingArea(root);
  // A link in the area's place would put the new problem, and every later
  // cleanup, where it leads.
  util::createOwnFolder(area);
  path_ = makeUniqueFolder(area);
  writes_.emplace(path_);
}

StagingFolder::~StagingFolder() {
  // Nothing in the workspace names this folder; a failure to remove it
  // leaves it for the next cleanup.
  if (!moved_) (void)util::removeTree(path_);
}

bool StagingFolder::moveTo(const fs::path& target) {
  // The folder appears whole after a power cut, or not at all.
  writes_->flush();
  moved_ = util::renameWithoutReplacing(path_, target);
  return moved_;
}

}  // namespace velmo::import
