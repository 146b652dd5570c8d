#include "velmo/import/problem_staging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "velmo/util/atomic_file.h"
#include "velmo/util/io_error.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::import {
namespace {

namespace fs = std::filesystem;

// Names are unique among running processes, and the extension server's
// requests, by the process and a counter; a name left by a dead process is
// skipped (and removed by the next cleanup).
std::string makeUniqueFolder(const util::OwnFolder& area) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const std::string name = std::to_string(::getpid()) + "." + std::to_string(counter++);
    const fs::path path = area.path() / name;
    if (::mkdirat(area.fd(), name.c_str(), 0777) == 0) return name;
    const int error = errno;
    if (error != EEXIST && error != EINTR) {
      util::throwIoError(util::pathToText(path), "mkdir", error);
    }
  }
}

}  // namespace

fs::path stagingArea(const fs::path& root) { return root / ".velmo" / "staging"; }

void removeStaleStagingFolders(const fs::path& root) {
  if (const auto area = util::OwnFolder::ifPresent(root, fs::path(".velmo") / "staging")) {
    util::emptyOwnFolder(*area);
  }
}

StagingFolder::StagingFolder(const fs::path& root) {
  // A link in the area's place, or in .velmo's, would put the new problem,
  // and every later cleanup, where it leads.
  const util::OwnFolder area =
      util::OwnFolder(root, ".velmo", util::MissingFolder::Fail).child("staging");
  const std::string name = makeUniqueFolder(area);
  path_ = area.path() / name;
  folder_.emplace(area.child(name, util::MissingFolder::Fail));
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
