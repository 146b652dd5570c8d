#include "support/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace velmo::internal {

namespace {

std::runtime_error writeError(const std::string &path) {
  return std::runtime_error("Cannot write file: " + path);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The temporary name and its lock follow the tool's own write path
// (util/atomic_file, which this module cannot link): "<name>.velmo-<nine
// digits>.tmp", locked by its writer until renamed, so that a command that
// meets one a killed make left behind knows it and may remove it, and never
// removes one that is being written.
std::string temporaryName(const std::string &path) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string digits = std::to_string(generator() % 1000000000);
  return path + ".velmo-" + std::string(9 - digits.size(), '0') + digits +
         ".tmp";
}

// Creates a new file next to path that no one else holds, locked. A cleanup
// may remove an unlocked one between its creation and the lock: a file that
// no name leads to any more is given up for another.
int createTemporaryFile(const std::string &path, std::string &temporaryPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = temporaryName(path);
    int fd = ::open(temporaryPath.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return -1;
    }
    int locked;
    do
      locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat status;
    if (locked == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0)
      return fd;
    ::close(fd);
  }
  return -1;
}

} // namespace

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("File not found: " + path);
  std::string bytes{std::istreambuf_iterator<char>(in),
                    std::istreambuf_iterator<char>()};
  // A directory opens but cannot be read.
  if (in.bad())
    throw std::runtime_error("File not found: " + path);
  return bytes;
}

void writeFile(const std::string &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    throw writeError(path);
}

void replaceFile(const std::string &path, std::string_view bytes) {
  std::string temporaryPath;
  int fd = createTemporaryFile(path, temporaryPath);
  if (fd < 0)
    throw writeError(path);

  struct stat existing;
  bool ok = true;
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Renamed before it is closed: closing releases the lock, and an unlocked
  // temporary file is one that a cleanup may remove.
  ok = ok && ::rename(temporaryPath.c_str(), path.c_str()) == 0;
  if (!ok)
    ::unlink(temporaryPath.c_str());
  ok = ::close(fd) == 0 && ok;
  if (!ok)
    throw writeError(path);
}

} // namespace velmo::internal
