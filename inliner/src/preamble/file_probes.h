// What a clang run looked up on disk, so that a later run can tell whether
// the same lookups would still give the same answers: every file it read or
// examined, and every path it tried that did not exist (a header that now
// appears earlier in the search path would be found instead).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "llvm/ADT/IntrusiveRefCntPtr.h"
#include "llvm/Support/VirtualFileSystem.h"

namespace velmo::internal {

/// One lookup: the path as clang asked for it, and what was there.
struct FileProbe {
  enum class Kind : std::uint8_t { Missing, File, Directory, Other };
  std::string path;
  Kind kind = Kind::Missing;
  /// For files: the size and the modification time in nanoseconds.
  std::uint64_t size = 0;
  std::int64_t modificationTime = 0;

  friend bool operator==(const FileProbe &, const FileProbe &) = default;
};

/// The probe of the path as it is on disk now.
FileProbe probeFile(const std::string &path);

/// True when every probe gives the same answer now.
bool probesStillHold(const std::vector<FileProbe> &probes);

/// A file system that passes every call to the real one and records the
/// answers of status and openFileForRead, once per path, in first-asked
/// order.
class RecordingFileSystem : public llvm::vfs::ProxyFileSystem {
public:
  explicit RecordingFileSystem(
      llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> underlying);

  llvm::ErrorOr<llvm::vfs::Status> status(const llvm::Twine &path) override;
  llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>>
  openFileForRead(const llvm::Twine &path) override;

  /// The probes so far, each path once.
  std::vector<FileProbe> probes() const;

private:
  void record(const llvm::Twine &path,
              const llvm::ErrorOr<llvm::vfs::Status> &answer);

  mutable std::mutex mutex;
  std::vector<FileProbe> recorded;
  std::unordered_set<std::string> recordedPaths;
};

} // namespace velmo::internal
