#include "velmo/config/workspace_lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/interrupted_archive.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/util/text_file.h"
#include "velmo/util/tree_removal.h"

namespace velmo::config {
namespace {

// have_lock lives in DEFAULT of the temporary configuration, which exists in
// memory only: the lock is this context's, never a file's.
constexpr std::string_view kFlagSection = "DEFAULT";
constexpr std::string_view kFlagKey = "have_lock";

// How often a patient request tries again: a user's command holds the lock
// for well under a second, so a short pause loses little time.
constexpr std::chrono::milliseconds kRetryPause{25};

// Tries until the lock is had, the patience has run out or a stop is asked.
std::optional<util::FileLock> lockPatiently(const std::filesystem::path& path,
                                            const LockPatience& patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience.wait;
  std::mutex mutex;
  std::condition_variable_any pause;
  for (;;) {
    std::optional<util::FileLock> lock = util::FileLock::tryLock(path);
    const auto now = std::chrono::steady_clock::now();
    if (lock || now >= deadline || patience.stop.stop_requested()) return lock;
    std::unique_lock<std::mutex> guard(mutex);
    pause.wait_for(guard, patience.stop,
                   std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now),
                   [] { return false; });
  }
}

}  // namespace

std::filesystem::path workspaceLockPath(const Context& context) {
  return context.root() / ".velmo" / "lock";
}

WorkspaceLockScope::WorkspaceLockScope(Context& context) : context_(context) {
  // Both switches are read before either is tested, so a malformed use_lock
  // is reported even inside a held lock.
  bool useLock = getUseLock(context);
  ConfigFileHandle temporary = context.openTemporaryConfig();
  bool haveLock = getPropWithDefault<bool>(context, temporary, kFlagSection, kFlagKey, false);
  if (useLock && !haveLock) {
    std::filesystem::path path = workspaceLockPath(context);
    lock_ = lockPatiently(path, context.lockPatience());
    if (!lock_) {
      throwMessage("Couldn't lock file " + util::pathToText(path) +
                   ". Make sure that another instance of velmo is not running.");
    }
    context.setProp<bool>(temporary, kFlagSection, kFlagKey, true);
    // Writes under the lock meet these folders; what a killed writer left
    // there would otherwise stay for good. Writers outside the lock keep
    // their temporary files locked, so theirs stay while they run.
    const std::filesystem::path& root = context.root();
    for (const std::filesystem::path& folder : {root, root / ".velmo", root / "templates"}) {
      util::removeStaleTemporaryFiles(folder);
    }
    // A problem that a killed archive moved aside is given back, or its
    // archiving finished, before anything looks for problems.
    settleInterruptedArchives(root);
  }
  // Counted whether or not locking is on: with core.use_lock off an inner
  // scope must not write what the command may still fail to finish.
  outermost_ = context.openLockScopes() == 0;
  if (outermost_) held_.emplace();
  context.enterLockScope();
}

void WorkspaceLockScope::writeBack() {
  if (!outermost_) return;
  try {
    context_.flushConfigFiles();
  } catch (...) {
    held_->discard();
    throw;
  }
  held_->release();
}

WorkspaceLockScope::~WorkspaceLockScope() {
  context_.leaveLockScope();
  if (!lock_) return;
  lock_->release();
  // Cleared on every way out, not only on success: a caller that catches the
  // step's error must not go on believing it holds the lock.
  try {
    context_.setProp<bool>(context_.openTemporaryConfig(), kFlagSection, kFlagKey, false);
  } catch (...) {
    // DEFAULT always exists, so this cannot fail; a destructor must not throw.
  }
}

}  // namespace velmo::config
