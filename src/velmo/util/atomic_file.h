// A file that replaces its target whole or not at all: every file the tool
// writes goes through one, so a kill or a full disk never leaves a cut file.
#pragma once

#include <filesystem>
#include <string_view>

#include "velmo/util/file_descriptor.h"

namespace velmo::util {

/// A new temporary file "<name><random>.tmp" beside the target, renamed over
/// it by commit(); until then the target is untouched, and a file that is
/// never committed is removed. A symbolic link at the target stays and the
/// file it points to is the one replaced. Every failure throws IoError.
class AtomicFile {
 public:
  /// Creates the temporary file; the target's directory must exist. The new
  /// content gets the permissions of the existing target, or those of a new
  /// file when there is none.
  explicit AtomicFile(const std::filesystem::path& target);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  /// The descriptor of the temporary file, for writers that stream.
  int fd() const { return fd_.get(); }
  /// The temporary file's path, for messages about writes to fd().
  const std::filesystem::path& temporaryPath() const { return temporaryPath_; }

  void write(std::string_view bytes);
  /// Gives the new content these permission bits instead.
  void setMode(unsigned mode);
  /// Closes the temporary file and renames it over the target.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporaryPath_;
  FileDescriptor fd_;
  bool committed_ = false;
};

/// Creates or replaces a symbolic link at `target` holding `linkText`, through
/// a temporary link renamed over the target. Throws IoError.
void replaceWithSymlink(const std::filesystem::path& target, const std::filesystem::path& linkText);

}  // namespace velmo::util
