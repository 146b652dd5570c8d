// The workspace lock: an exclusive advisory lock on <root>/.velmo/lock around
// the steps that switch or change problems, so that two runs of the tool (or
// two request contexts of the extension server) never do so at once.
#pragma once

#include <filesystem>
#include <optional>
#include <type_traits>

#include "velmo/config/context.h"
#include "velmo/util/file_lock.h"

namespace velmo::config {

/// <root>/.velmo/lock.
std::filesystem::path workspaceLockPath(const Context& context);

/// Holds the workspace lock for the lifetime of the object, unless velmo.ini
/// turns locking off (core.use_lock) or this context holds it already (the
/// flag have_lock of its temporary configuration), in which case it does
/// nothing. Taking the lock removes the temporary files that killed runs left
/// at the root, in .velmo and in templates. Taking the lock waits no longer
/// than the context's lock patience (not at all on the command line): when
/// another opening still holds it the constructor stops the command with
/// "Couldn't lock file <path>. Make sure that another instance of velmo is
/// not running.". A lock file that cannot be opened is an IoError. The lock
/// is released however the scope ends.
class WorkspaceLockScope {
 public:
  explicit WorkspaceLockScope(Context& context);
  WorkspaceLockScope(const WorkspaceLockScope&) = delete;
  WorkspaceLockScope& operator=(const WorkspaceLockScope&) = delete;
  ~WorkspaceLockScope();

  /// Whether this scope took the lock (false when it passed through).
  bool tookLock() const { return lock_.has_value(); }

  /// Unless an outer scope of this context holds the lock (and writes them
  /// itself), writes the context's modified files now, while the lock is
  /// held: a command that takes the lock next sees them, and a file of a
  /// problem that the next holder moves away is never written after it.
  /// Failures throw as flushConfigFiles does.
  void writeBack();

 private:
  Context& context_;
  std::optional<util::FileLock> lock_;
  bool nested_ = false;
};

/// Runs the step under the workspace lock and yields its result; when the
/// step succeeds, the files it changed are written before the lock is
/// released (writeBack). Errors and other failures of the step pass through
/// after the lock is released, writing nothing.
template <typename Step>
auto withWorkspaceLock(Context& context, Step&& step) -> decltype(step()) {
  WorkspaceLockScope scope(context);
  if constexpr (std::is_void_v<decltype(step())>) {
    step();
    scope.writeBack();
  } else {
    auto result = step();
    scope.writeBack();
    return result;
  }
}

}  // namespace velmo::config
