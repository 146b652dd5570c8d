// The folder a new problem is made in before it appears under its own name:
// <root>/.velmo/staging/<pid>.<n>, on the workspace's file system and where
// no listing of problems looks. It is moved into place whole, or removed.
#pragma once

#include <filesystem>
#include <optional>

#include "velmo/util/atomic_file.h"

namespace velmo::import {

/// The folder that holds staging folders, <root>/.velmo/staging.
std::filesystem::path stagingArea(const std::filesystem::path& root);

/// Removes every staging folder that killed runs left, never following a
/// link; a link in the area's place, or in .velmo's, is refused (IoError)
/// and left alone.
/// Only for a caller that holds the workspace lock: the staging folders of
/// running commands are made and moved under the lock too, so none is in the
/// area then.
void removeStaleStagingFolders(const std::filesystem::path& root);

/// A new empty folder in the staging area (made with the area when it is
/// missing, refusing a link in its place or in .velmo's; the mode of a new folder, 0777
/// less the umask). Removed with all it holds when the object goes without a
/// successful moveTo. While it lives, the files its task writes in it are
/// flushed together by moveTo (see util::DeferredFlush), not one by one.
/// Throws IoError.
class StagingFolder {
 public:
  explicit StagingFolder(const std::filesystem::path& root);
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  const std::filesystem::path& path() const { return path_; }
  /// The folder opened level by level from the workspace root, never through
  /// a link, for the writes into it.
  const util::OwnFolder& folder() const { return *folder_; }

  /// Flushes what was written in the folder, renames it to `target`, never
  /// replacing anything there, and flushes the target's folder. False (and
  /// still staged) when `target` is taken; other failures throw IoError.
  bool moveTo(const std::filesystem::path& target);

 private:
  std::filesystem::path path_;
  std::optional<util::OwnFolder> folder_;
  bool moved_ = false;
  std::optional<util::DeferredFlush> writes_;
};

}  // namespace velmo::import
