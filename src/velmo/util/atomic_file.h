// A file that replaces its target whole or not at all, over the protocol of
// util/temporary_file.h: every file the tool writes goes through one, so a
// kill, a full disk or a power cut never leaves a cut or empty file; and the
// rename that puts a finished folder in place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "velmo/util/file_descriptor.h"
#include "velmo/util/own_folder.h"
#include "velmo/util/temporary_file.h"

namespace velmo::util {

/// A new temporary file "<name>.velmo-<nine random digits>.tmp" beside the
/// target, renamed over it by commit(); until then the target is untouched,
/// and a file that is never committed is removed. While the object holds it,
/// the temporary file is locked (flock), so that a cleanup can tell it from
/// one that a killed run left (util/tree_removal). The content reaches the
/// disk before the rename and the rename before commit() returns, so after a
/// power cut the target holds the old content or the new one. Every failure
/// throws IoError.
///
/// A file the user keeps (given by path): a symbolic link at the target stays
/// and the file it points to is the one replaced. A file of the tool's own
/// (given as an entry of an OwnFolder): the entry itself is replaced, so a
/// symbolic or a hard link there is replaced by the new file and what it led
/// to is left as it was.
class AtomicFile {
 public:
  /// Creates the temporary file; the target's directory must exist. The new
  /// content gets the permissions of the existing target, or those of a new
  /// file when there is none.
  explicit AtomicFile(const std::filesystem::path& target);
  /// The same for the entry `name` of the tool's own folder.
  AtomicFile(const OwnFolder& folder, std::string_view name);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  /// The descriptor of the temporary file, for writers that stream.
  int fd() const { return file_.fd(); }
  /// The temporary file's path, for messages about writes to fd().
  const std::filesystem::path& temporaryPath() const { return temporaryPath_; }

  void write(std::string_view bytes);
  /// Gives the new content these permission bits instead.
  void setMode(unsigned mode);
  /// Flushes the temporary file to the disk, closes it, renames it over the
  /// target and flushes the target's folder; within a DeferredFlush of a
  /// folder that holds the target, only starts the flush, which the
  /// deferral's flush() ends.
  void commit();

 private:
  void start(int folder, std::string_view name);

  std::filesystem::path target_;
  std::filesystem::path temporaryPath_;
  TemporaryFile file_;
};

/// Defers, while it lives, the flushes of the files that this task commits
/// inside `folder` (through AtomicFile, at any depth): commit() starts their
/// writing to the disk and renames them, and flush() waits for all of them
/// together, then flushes the folders they were renamed in. For a folder that
/// is moved into place whole once it is filled (a staging folder): its content
/// must reach the disk before that move, not file by file, and one wait for
/// all its files costs a fraction of one wait each. Files that are never
/// flushed are not on the disk for sure; their folder is to be removed then.
/// Deferrals nest, and end in any order; each covers its own folder.
class DeferredFlush {
 public:
  explicit DeferredFlush(std::filesystem::path folder);
  DeferredFlush(const DeferredFlush&) = delete;
  DeferredFlush& operator=(const DeferredFlush&) = delete;
  ~DeferredFlush();

  /// Flushes every file committed in the folder since the last flush (that
  /// is still there), then the folders that held them. Throws IoError.
  void flush();

 private:
  friend class AtomicFile;
  /// The innermost deferral of this task whose folder holds `path`.
  static DeferredFlush* covering(const std::filesystem::path& path);

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> files_;
  DeferredFlush* outer_;
};

/// Creates or replaces a symbolic link at `target` holding `linkText`, through
/// a temporary link renamed over the target, and flushes its folder. Throws
/// IoError.
void replaceWithSymlink(const std::filesystem::path& target, const std::filesystem::path& linkText);
/// The same for the entry `name` of the tool's own folder.
void replaceWithSymlink(const OwnFolder& folder, std::string_view name,
                        const std::filesystem::path& linkText);

/// Flushes the folder's entries to the disk, so that a file renamed or made
/// in it stays after a power cut. A file system that cannot flush folders is
/// left as it is; other failures throw IoError.
void syncDirectory(const std::filesystem::path& directory);

/// Renames `from` to `to` only when nothing is at `to` (never replacing,
/// even an empty folder), then flushes the folder of `to`. False when `to`
/// was taken; every other failure throws IoError.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

/// What a rename that never replaces came to.
enum class MoveOutcome { Moved, Taken, OtherFileSystem, PermissionDenied };

/// renameWithoutReplacing that tells a target on another file system (where
/// no rename reaches) and a rename refused for lack of permission (a folder
/// may not be moved without write permission on it) apart from the failures
/// it throws as IoError.
MoveOutcome moveWithoutReplacing(const std::filesystem::path& from,
                                 const std::filesystem::path& to);

}  // namespace velmo::util
