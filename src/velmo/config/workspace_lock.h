// The workspace lock: an exclusive advisory lock on <root>/.velmo/lock around
// the steps that switch or change problems, so that two runs of the tool (or
// two request contexts of the extension server) never do so at once.
#pragma once

#include <filesystem>
#include <optional>

#include "velmo/config/context.h"
#include "velmo/util/file_lock.h"

namespace velmo::config {

/// <root>/.velmo/lock.
std::filesystem::path workspaceLockPath(const Context& context);

/// Holds the workspace lock for the lifetime of the object, unless velmo.ini
/// turns locking off (core.use_lock) or this context holds it already (the
/// flag have_lock of its temporary configuration), in which case it does
/// nothing. Taking the lock waits no longer than the context's lock patience
/// (not at all on the command line): when another opening still holds it the
/// constructor stops the command with "Couldn't lock file <path>. Make sure
/// that another instance of velmo is not running.". A lock file that cannot be
/// opened is an IoError. The lock is released however the scope ends.
class WorkspaceLockScope {
 public:
  explicit WorkspaceLockScope(Context& context);
  WorkspaceLockScope(const WorkspaceLockScope&) = delete;
  WorkspaceLockScope& operator=(const WorkspaceLockScope&) = delete;
  ~WorkspaceLockScope();

  /// Whether this scope took the lock (false when it passed through).
  bool tookLock() const { return lock_.has_value(); }

 private:
  Context& context_;
  std::optional<util::FileLock> lock_;
};

/// Runs the step under the workspace lock and yields its result; errors and
/// other failures of the step pass through after the lock is released.
template <typename Step>
auto withWorkspaceLock(Context& context, Step&& step) -> decltype(step()) {
  WorkspaceLockScope scope(context);
  return step();
}

}  // namespace velmo::config
