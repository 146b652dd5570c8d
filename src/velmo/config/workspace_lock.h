// The workspace lock: an exclusive advisory lock on <root>/.velmo/lock around
// the steps that switch or change problems, so that two runs of the tool (or
// two request contexts of the extension server) never do so at once.
#pragma once

#include <filesystem>
#include <optional>
#include <type_traits>

#include "velmo/config/context.h"
#include "velmo/util/console.h"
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
///
/// The outermost scope of a context (locking or not) is where the run's
/// configuration changes are committed: it holds what the tool prints
/// meanwhile (util::HeldOutput) until writeBack has written them, so every
/// line said under it comes after the writes it reports. A scope that ends
/// without writeBack (the step failed) writes nothing and prints the held
/// lines; inner scopes only pass through.
class WorkspaceLockScope {
 public:
  explicit WorkspaceLockScope(Context& context);
  WorkspaceLockScope(const WorkspaceLockScope&) = delete;
  WorkspaceLockScope& operator=(const WorkspaceLockScope&) = delete;
  ~WorkspaceLockScope();

  /// Whether this scope took the lock (false when it passed through).
  bool tookLock() const { return lock_.has_value(); }

  /// In the outermost scope, writes the context's modified files now, while
  /// the lock is held (a command that takes the lock next sees them, and a
  /// file of a problem that the next holder moves away is never written after
  /// it), then prints the held lines. When a write fails the held lines are
  /// dropped, as they would report a change that is not on disk, and the
  /// failure throws as flushConfigFiles does. Inner scopes do nothing.
  void writeBack();

 private:
  Context& context_;
  std::optional<util::FileLock> lock_;
  std::optional<util::HeldOutput> held_;
  bool outermost_ = false;
};

/// Runs the step under the workspace lock and yields its result; when the
/// step succeeds, an outermost scope writes the files it changed before the
/// lock is released and then says what the step printed (writeBack). Errors
/// and other failures of the step pass through after the lock is released,
/// writing nothing: a command that must change all or nothing runs all its
/// changing steps inside one such scope.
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
