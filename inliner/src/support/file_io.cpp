#include "support/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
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

// Creates a new file next to path that no one else holds.
int createTemporaryFile(const std::string &path, std::string &temporaryPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(attempt);
    int fd = ::open(temporaryPath.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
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
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporaryPath.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporaryPath.c_str());
    throw writeError(path);
  }
}

} // namespace velmo::internal
