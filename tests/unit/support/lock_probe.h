// Whether another process could take a file lock right now.
#pragma once

#include <filesystem>
#include <string>

#include "support/shell.h"

namespace velmo::test_support {

/// Exit status of flock(1) trying the lock on the file from another process
/// without waiting: 0 when it got the lock, 7 on conflict.
inline int otherProcessTries(const std::filesystem::path& lockFile) {
  return runCommand("flock --nonblock --conflict-exit-code 7 " + shellQuote(lockFile.string()) +
                    " true");
}

}  // namespace velmo::test_support
