// The place where archive keeps a problem while it copies it to another file
// system: <root>/.velmo/archiving/<pid>.<n>/, holding the problem folder
// itself (moved there by one rename, so the problem is never split between
// its folder and the archive), its identifier, and a mark once the copy is
// complete. What a killed archive left there is settled by the next command
// that takes the workspace lock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmo::config {

/// A problem moved aside: made by moveAside, settled by finish (or, after a
/// kill, by settleInterruptedArchives).
class ProblemAside {
 public:
  /// The problem folder inside the aside folder.
  const std::filesystem::path& problem() const { return problem_; }

  /// Marks the copy complete, then removes the aside folder with what is
  /// left of the problem. Gives removeTree's failure text and error (the
  /// copy is complete then; the rest stays for the next settling).
  std::string finish(int& error) const;

  /// Puts the problem back at `source` and removes the aside folder, for a
  /// copy that failed; what cannot be put back is left for the settling.
  void putBack(const std::filesystem::path& source) const noexcept;

 private:
  friend bool moveAside(const std::filesystem::path& root, std::string_view problemId,
                        ProblemAside& aside);
  std::filesystem::path folder_;
  std::filesystem::path problem_;
};

/// Moves <root>/<problemId> into a new aside folder by one rename on its own
/// file system, its identifier recorded first. False, with nothing moved and
/// no aside folder left, when that rename cannot be made (another file
/// system below the root, a refused permission); other failures throw
/// util::IoError.
bool moveAside(const std::filesystem::path& root, std::string_view problemId, ProblemAside& aside);

/// Settles what killed archives left aside, for a holder of the workspace
/// lock: a problem whose copy was not complete goes back to its folder (one
/// rename; its partial copy stays in the archive, as after a failed copy),
/// with a line on standard error; one whose copy was complete is removed, as
/// the archive would have. A problem whose folder is taken meanwhile, or
/// whose recorded identifier is no problem's, stays aside, named in a
/// warning. Failures are left for a later settling.
void settleInterruptedArchives(const std::filesystem::path& root) noexcept;

}  // namespace velmo::config
