#include "velmo/config/workspace_lock.h"

#include <string>

#include "velmo/config/config_error.h"
#include "velmo/config/workspace_config.h"
#include "velmo/config/workspace_settings.h"
#include "velmo/util/text_file.h"

namespace velmo::config {
namespace {

// have_lock lives in DEFAULT of the temporary configuration, which exists in
// memory only: the lock is this context's, never a file's.
constexpr std::string_view kFlagSection = "DEFAULT";
constexpr std::string_view kFlagKey = "have_lock";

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
  if (!useLock || haveLock) return;

  std::filesystem::path path = workspaceLockPath(context);
  lock_ = util::FileLock::tryLock(path);
  if (!lock_) {
    throwMessage("Couldn't lock file " + util::pathToText(path) +
                 ". Make sure that another instance of velmo is not running.");
  }
  context.setProp<bool>(temporary, kFlagSection, kFlagKey, true);
}

WorkspaceLockScope::~WorkspaceLockScope() {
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
