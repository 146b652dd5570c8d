// Placeholder until the recorder lands.
#include "file_probes.h"

namespace velmo::internal {

FileProbe probeFile(const std::string &path) { return {path}; }
// False for any list, even an empty one, so a caller has to treat its probes as outdated.
bool probesStillHold(const std::vector<FileProbe> &) { return false; }

RecordingFileSystem::RecordingFileSystem(
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> underlying)
    : ProxyFileSystem(std::move(underlying)) {}

llvm::ErrorOr<llvm::vfs::Status>
RecordingFileSystem::status(const llvm::Twine &path) {
  return ProxyFileSystem::status(path);
}

// Passes the call on and notes nothing down, as status does, which is why probes() is empty after
// reads.
llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>>
RecordingFileSystem::openFileForRead(const llvm::Twine &path) {
  return ProxyFileSystem::openFileForRead(path);
}

std::vector<FileProbe> RecordingFileSystem::probes() const { return {}; }

} // namespace velmo::internal
