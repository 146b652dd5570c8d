#include "preamble/file_probes.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "llvm/ADT/SmallString.h"

namespace velmo::internal {

namespace {

using Kind = FileProbe::Kind;

// A path that is not there and a path below a file that is not a directory
// both mean "not found" to a header search; any other failure (no
// permission, a link loop) is kept apart so that it never passes for either.
bool meansMissing(std::error_code error) {
  return error == std::errc::no_such_file_or_directory ||
         error == std::errc::not_a_directory;
}

FileProbe fileProbe(std::string path, std::uint64_t size,
                    std::int64_t modificationTime) {
  return {std::move(path), Kind::File, size, modificationTime};
}

// Only a file's size and time are compared: a directory's time changes
// whenever a file is added to it, and a header that appears in a searched
// directory is caught by the probe of its path that was missing before.
FileProbe probeOf(std::string path,
                  const llvm::ErrorOr<llvm::vfs::Status> &answer) {
  if (!answer)
    return {std::move(path),
            meansMissing(answer.getError()) ? Kind::Missing : Kind::Other};
  switch (answer->getType()) {
  case llvm::sys::fs::file_type::regular_file:
    return fileProbe(std::move(path), answer->getSize(),
                     std::chrono::duration_cast<std::chrono::nanoseconds>(
                         answer->getLastModificationTime().time_since_epoch())
                         .count());
  case llvm::sys::fs::file_type::directory_file:
    return {std::move(path), Kind::Directory};
  default:
    return {std::move(path), Kind::Other};
  }
}

} // namespace

FileProbe probeFile(const std::string &path) {
  // Links are followed, as the header search follows them.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0)
    return {path, meansMissing(std::error_code(errno, std::generic_category()))
                      ? Kind::Missing
                      : Kind::Other};
  if (S_ISREG(status.st_mode))
    return fileProbe(path, static_cast<std::uint64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) *
                             1'000'000'000 +
                         status.st_mtim.tv_nsec);
  if (S_ISDIR(status.st_mode))
    return {path, Kind::Directory};
  return {path, Kind::Other};
}

bool probesStillHold(const std::vector<FileProbe> &probes) {
  for (const FileProbe &probe : probes)
    if (probeFile(probe.path) != probe)
      return false;
  return true;
}

RecordingFileSystem::RecordingFileSystem(
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> underlying)
    : ProxyFileSystem(std::move(underlying)) {}

llvm::ErrorOr<llvm::vfs::Status>
RecordingFileSystem::status(const llvm::Twine &path) {
  llvm::ErrorOr<llvm::vfs::Status> answer = ProxyFileSystem::status(path);
  record(path, answer);
  return answer;
}

llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>>
RecordingFileSystem::openFileForRead(const llvm::Twine &path) {
  llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> file =
      ProxyFileSystem::openFileForRead(path);
  if (file)
    record(path, (*file)->status());
  else
    record(path, file.getError());
  return file;
}

std::vector<FileProbe> RecordingFileSystem::probes() const {
  std::lock_guard<std::mutex> lock(mutex);
  return recorded;
}

void RecordingFileSystem::record(
    const llvm::Twine &path, const llvm::ErrorOr<llvm::vfs::Status> &answer) {
  // A relative path is kept made absolute, so that the check of a later run
  // started elsewhere stats the same file. Without a working directory it is
  // kept as asked (makeAbsolute leaves it so).
  llvm::SmallString<256> absolute;
  path.toVector(absolute);
  (void)makeAbsolute(absolute);
  std::string key(absolute.str());
  std::lock_guard<std::mutex> lock(mutex);
  // The first answer is the one the run went on with.
  if (!recordedPaths.insert(key).second)
    return;
  recorded.push_back(probeOf(std::move(key), answer));
}

} // namespace velmo::internal
