#include "velmo/util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "velmo/util/io_error.h"
#include "velmo/util/text_file.h"

namespace velmo::util {
namespace {

namespace fs = std::filesystem;

std::string randomPart() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::to_string(generator() % 1000000000);
}

// A symbolic link is kept: the file it points to is the one replaced.
fs::path resolveLinks(const fs::path& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved;
}

fs::path temporaryBeside(const fs::path& path) {
  fs::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  return directory / (path.filename().string() + randomPart() + ".tmp");
}

void renameOver(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throwIoError(pathToText(to), "rename", errno);
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target) : target_(resolveLinks(target)) {
  int rawFd = -1;
  do {
    temporaryPath_ = temporaryBeside(target_);
    rawFd = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (rawFd < 0 && errno == EEXIST);
  if (rawFd < 0) throwIoError(pathToText(temporaryPath_), "open", errno);
  fd_ = FileDescriptor(rawFd);

  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) setMode(info.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (!committed_) ::unlink(temporaryPath_.c_str());
}

void AtomicFile::write(std::string_view bytes) { writeAll(fd_.get(), bytes, temporaryPath_); }

void AtomicFile::setMode(unsigned mode) {
  if (::fchmod(fd_.get(), mode) != 0) throwIoError(pathToText(temporaryPath_), "chmod", errno);
}

void AtomicFile::commit() {
  if (fd_.close() != 0) throwIoError(pathToText(temporaryPath_), "close", errno);
  renameOver(temporaryPath_, target_);
  committed_ = true;
}

void replaceWithSymlink(const fs::path& target, const fs::path& linkText) {
  fs::path temporaryPath;
  int result = -1;
  do {
    temporaryPath = temporaryBeside(target);
    result = ::symlink(linkText.c_str(), temporaryPath.c_str());
  } while (result != 0 && errno == EEXIST);
  if (result != 0) throwIoError(pathToText(temporaryPath), "symlink", errno);
  try {
    renameOver(temporaryPath, target);
  } catch (...) {
    ::unlink(temporaryPath.c_str());
    throw;
  }
}

}  // namespace velmo::util
